#include "search.h"

#include <algorithm>

#include "contactschema.h"
#include "publicfunction.h"

namespace search {

using publicfunction::CharacterNeedle;
using publicfunction::Gb;

namespace {

constexpr size_t kHistoryKept = 22;

bool HasAsciiLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

}  // namespace

std::string AllFieldsChoice() { return Gb(u8"全部"); }

std::string CheckedFieldChoice(const data::RecordStore& store, const std::string& choice) {
  if (choice.empty()) return choice;
  for (size_t f = 0; f < store.FieldCount(); ++f)
    if (store.FieldName(f) == choice) return choice;
  return AllFieldsChoice();
}

ValueRule::ValueRule(std::string_view text, bool refine)
    : needle_(text),
      pinyin_(text),
      // The initials are capital letters of their own: only a text with such a letter meets them.
      withInitials_(!refine && needle_.HasLetters()),
      startsWithLetter_(needle_.HasLetters() && needle_.Folded()[0] >= 'A' && needle_.Folded()[0] <= 'Z'),
      readAsPinyin_(!refine && pinyin_.Usable()) {}

bool ValueRule::Matches(std::string_view value) const {
  bool found = false;
  if (withInitials_ && startsWithLetter_ && !HasAsciiLetter(value)) {
    // A match begins on a letter of its own, and the value has none: it can lie only in the
    // initials, which are nothing but capitals.
    haystack_.clear();
    publicfunction::AppendPinyinInitialsOfText(value, haystack_);
    found = haystack_.find(needle_.Folded()) != std::string::npos;
  } else if (withInitials_) {
    // The value followed by its initials, each part read on its own.
    haystack_.assign(value);
    publicfunction::AppendPinyinInitialsOfText(value, haystack_);
    const size_t ends[] = {value.size(), haystack_.size()};
    found = needle_.FoundIn(haystack_, ends);
  } else {
    found = needle_.FoundIn(value);
  }
  return found || (readAsPinyin_ && pinyin_.FoundIn(value));
}

std::vector<Match> MatchingRecords(const data::RecordStore& store, const Query& query) {
  std::vector<Match> matches;
  const auto nameField = store.FindField(data::kFieldName);
  if (!nameField) return matches;
  const std::string trimmed = publicfunction::Trim(query.text);
  const CharacterNeedle needle(trimmed);
  const ValueRule valueRule(trimmed, query.refine);
  const bool allFields = publicfunction::Trim(query.fieldChoice).empty() || query.fieldChoice == AllFieldsChoice();
  const auto found = allFields ? std::nullopt : store.FindField(query.fieldChoice);
  const bool hasChosen = found.has_value();
  const size_t chosen = found.value_or(0);
  const bool listEverything = query.text == "all";
  const bool blankRule = !allFields && query.text.empty();
  // Every value lies between two ";": a text without one cannot reach across values.
  const bool acrossValues = trimmed.find(';') != std::string::npos;

  std::string buffer;
  const auto valueOf = [&](size_t row, size_t field) -> std::string_view {
    if (store.IsTextField(field)) return store.TextViewAt(row, field);
    buffer.clear();
    store.AppendTextAt(row, field, buffer);
    return buffer;
  };
  const auto nameListed = [&](size_t row) {
    return CharacterNeedle(store.TextAt(row, *nameField)).FoundIn(query.savedListText);
  };

  std::string haystack;
  std::vector<size_t> partEnds;
  const auto rows = static_cast<size_t>(store.RecordCount());
  for (size_t row = 0; row < rows; ++row) {
    bool textRule = false;
    if (needle.Empty()) {
    } else if (allFields && !acrossValues) {
      for (size_t f = 0; f < store.FieldCount() && !textRule; ++f) textRule = needle.FoundIn(valueOf(row, f));
    } else if (allFields) {
      haystack.clear();
      partEnds.clear();
      for (size_t f = 0; f < store.FieldCount(); ++f) {
        haystack += ';';
        store.AppendTextAt(row, f, haystack);
        partEnds.push_back(haystack.size());
      }
      textRule = needle.FoundIn(haystack, partEnds);
    } else if (hasChosen) {
      textRule = valueRule.Matches(valueOf(row, chosen)) && (!query.refine || nameListed(row));
    }
    const bool blank = blankRule && hasChosen && publicfunction::IsBlank(store.TextAt(row, chosen));
    for (bool holds : {textRule, listEverything, blank})
      if (holds) matches.push_back({store.TextAt(row, *nameField), row});
  }
  return matches;
}

std::vector<std::string> MatchingNames(const data::RecordStore& store, const Query& query) {
  std::vector<std::string> names;
  for (Match& match : MatchingRecords(store, query)) names.push_back(std::move(match.name));
  return names;
}

bool AddToHistory(std::vector<std::string>& history, const std::string& text) {
  if (publicfunction::IsBlank(text)) return false;
  for (const std::string& entry : history)
    if (publicfunction::EqualsIgnoringAsciiCase(entry, text)) return false;
  history.insert(history.begin(), text);
  return true;
}

std::vector<std::string> HistoryToSave(const std::vector<std::string>& history) {
  return {history.begin(), history.begin() + static_cast<std::ptrdiff_t>(std::min(history.size(), kHistoryKept))};
}

}  // namespace search
