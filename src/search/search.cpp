#include "search.h"

#include <algorithm>

#include "contactschema.h"
#include "publicfunction.h"

namespace search {

using publicfunction::ContainsBytes;
using publicfunction::Gb;
using publicfunction::UpperCaseAscii;

namespace {

constexpr size_t kHistoryKept = 22;

}  // namespace

std::string AllFieldsChoice() { return Gb(u8"全部"); }

std::string CheckedFieldChoice(const data::RecordStore& store, const std::string& choice) {
  if (choice.empty()) return choice;
  for (size_t f = 0; f < store.FieldCount(); ++f)
    if (store.FieldName(f) == choice) return choice;
  return AllFieldsChoice();
}

std::vector<std::string> MatchingNames(const data::RecordStore& store, const Query& query) {
  std::vector<std::string> names;
  const auto nameField = store.FindField(data::kFieldName);
  if (!nameField) return names;
  const std::string trimmed = publicfunction::Trim(query.text);
  const std::string needle = UpperCaseAscii(trimmed);
  const std::string savedFolded = UpperCaseAscii(query.savedListText);
  const bool allFields = publicfunction::Trim(query.fieldChoice).empty() || query.fieldChoice == AllFieldsChoice();
  const auto found = allFields ? std::nullopt : store.FindField(query.fieldChoice);
  const bool hasChosen = found.has_value();
  const size_t chosen = found.value_or(0);
  const bool listEverything = query.text == "all";
  const bool blankRule = !allFields && query.text.empty();

  // A needle without ASCII letters is untouched by case folding and can never meet the initials
  // (capital letters only); without ";" it cannot reach across two values either. Such a needle
  // is looked for in each value where it lies, without building the haystack: the same answer,
  // found faster.
  const bool needleHasLetters =
      std::any_of(needle.begin(), needle.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const bool inPlace = !needleHasLetters && (!allFields || needle.find(';') == std::string::npos);
  std::string buffer;
  const auto valueContains = [&](size_t row, size_t field) {
    if (store.IsTextField(field)) return ContainsBytes(store.TextViewAt(row, field), needle);
    buffer.clear();
    store.AppendTextAt(row, field, buffer);
    return ContainsBytes(buffer, needle);
  };
  const auto nameListed = [&](size_t row) {
    return ContainsBytes(savedFolded, UpperCaseAscii(store.TextAt(row, *nameField)));
  };

  std::string haystack;
  const auto rows = static_cast<size_t>(store.RecordCount());
  for (size_t row = 0; row < rows; ++row) {
    bool textRule = false;
    if (needle.empty()) {
    } else if (allFields) {
      if (inPlace) {
        for (size_t f = 0; f < store.FieldCount() && !textRule; ++f) textRule = valueContains(row, f);
      } else {
        haystack.clear();
        for (size_t f = 0; f < store.FieldCount(); ++f) {
          haystack += ';';
          store.AppendTextAt(row, f, haystack);
        }
        publicfunction::UpperCaseAsciiInPlace(haystack);
        textRule = ContainsBytes(haystack, needle);
      }
    } else if (hasChosen) {
      if (inPlace) {
        textRule = valueContains(row, chosen) && (!query.refine || nameListed(row));
      } else {
        haystack.clear();
        store.AppendTextAt(row, chosen, haystack);
        if (!query.refine) {
          const size_t valueLength = haystack.size();
          publicfunction::AppendPinyinInitialsOfText(std::string_view(haystack).substr(0, valueLength), haystack);
        }
        publicfunction::UpperCaseAsciiInPlace(haystack);
        textRule = ContainsBytes(haystack, needle) && (!query.refine || nameListed(row));
      }
    }
    const bool blank = blankRule && hasChosen && publicfunction::IsBlank(store.TextAt(row, chosen));
    for (bool holds : {textRule, listEverything, blank})
      if (holds) names.push_back(store.TextAt(row, *nameField));
  }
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
