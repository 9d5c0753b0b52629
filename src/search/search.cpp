#include "search.h"

#include <algorithm>
#include <array>

#include "contactschema.h"
#include "fieldtext.h"
#include "inparts.h"
#include "progress.h"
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
    found = publicfunction::PinyinInitialsHold(value, needle_.Folded());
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
  const auto nameField = store.FindField(data::kFieldName);
  if (!nameField) return {};
  const std::string trimmed = publicfunction::Trim(query.text);
  const CharacterNeedle needle(trimmed);
  const ValueRule valueRule(trimmed, query.refine);
  const bool allFields = publicfunction::Trim(query.fieldChoice).empty() || query.fieldChoice == AllFieldsChoice();
  const auto found = allFields ? std::nullopt : store.FindField(query.fieldChoice);
  const bool hasChosen = found.has_value();
  const size_t chosen = found.value_or(0);
  const bool chosenIsText = hasChosen && store.IsTextField(chosen);
  // The field the records are ordered on keeps the first bytes of every value apart from the
  // records: names fit in them, and a search of names then need not visit the records at all.
  const bool chosenIsKey = hasChosen && store.IndexField() == chosen;
  const bool listEverything = query.text == "all";
  const bool blankRule = !allFields && query.text.empty();
  // Every value lies between two ";": a text without one cannot reach across values.
  const bool acrossValues = trimmed.find(';') != std::string::npos;
  // Dates, times and numbers read as ASCII text: a text with a Chinese character is never in
  // them, and they need not be turned into text to know it.
  const bool beyondAscii = std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return (c & 0x80) != 0; });
  struct Searched {
    size_t field;
    bool text;  // held as its text
  };
  std::vector<Searched> searched;
  for (size_t f = 0; f < store.FieldCount(); ++f)
    if (!beyondAscii || !data::TextFormIsAscii(store.FieldDefs()[f].type))
      searched.push_back({f, store.IsTextField(f)});
  // A needle without letters to fold is the same bytes wherever it lies: a record whose value
  // bytes do not hold it has it in none of its text fields, and one look at those bytes spares
  // reading them field by field. Most records hold it nowhere.
  const bool sieve = allFields && !acrossValues && !needle.Empty() && !needle.HasLetters();

  // Rows from begin to end, in order; each part of a parallel scan has its own buffers.
  const auto scan = [&](size_t begin, size_t end, std::vector<Match>& matches) {
    ValueRule rule = valueRule;
    std::string buffer;
    const auto valueOf = [&](size_t row, size_t field, bool text) -> std::string_view {
      if (text) return store.TextViewAt(row, field);
      buffer.clear();
      store.AppendTextAt(row, field, buffer);
      return buffer;
    };
    const auto nameListed = [&](size_t row) {
      return CharacterNeedle(store.TextAt(row, *nameField)).FoundIn(query.savedListText);
    };
    std::string haystack;
    std::vector<size_t> partEnds;
    std::array<char, 8> keyBuffer{};
    for (size_t row = begin; row < end; ++row) {
      // Only the calling thread has someone listening; the others report to nobody.
      if (((row - begin) & 0x3FFF) == 0) platform::ReportProgress(row - begin, end - begin);
      bool textRule = false;
      if (needle.Empty()) {
      } else if (allFields && !acrossValues) {
        const bool inTexts = !sieve || store.ValueBytesAt(row).find(needle.Folded()) != std::string_view::npos;
        for (size_t i = 0; i < searched.size() && !textRule; ++i)
          if (inTexts || !searched[i].text)
            textRule = needle.FoundIn(valueOf(row, searched[i].field, searched[i].text));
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
        const std::optional<std::string_view> key = chosenIsKey ? store.ShortKeyAt(row, keyBuffer) : std::nullopt;
        textRule =
            rule.Matches(key ? *key : valueOf(row, chosen, chosenIsText)) && (!query.refine || nameListed(row));
      }
      const bool blank = blankRule && hasChosen && publicfunction::IsBlank(store.TextAt(row, chosen));
      for (bool holds : {textRule, listEverything, blank})
        if (holds) matches.push_back({store.TextAt(row, *nameField), row});
    }
  };

  // A large store is scanned in parts side by side (reading only).
  return publicfunction::InParts<Match>(static_cast<size_t>(store.RecordCount()), scan);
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
