#include "search.h"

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

  std::string haystack;
  const auto rows = static_cast<size_t>(store.RecordCount());
  for (size_t row = 0; row < rows; ++row) {
    bool textRule = false;
    if (!needle.empty()) {
      haystack.clear();
      if (allFields) {
        for (size_t f = 0; f < store.FieldCount(); ++f) {
          haystack += ';';
          store.AppendTextAt(row, f, haystack);
        }
        publicfunction::UpperCaseAsciiInPlace(haystack);
        textRule = ContainsBytes(haystack, needle);
      } else if (hasChosen) {
        store.AppendTextAt(row, chosen, haystack);
        if (query.refine) {
          publicfunction::UpperCaseAsciiInPlace(haystack);
          textRule = ContainsBytes(haystack, needle) &&
                     ContainsBytes(savedFolded, UpperCaseAscii(store.TextAt(row, *nameField)));
        } else {
          const size_t valueLength = haystack.size();
          publicfunction::AppendPinyinInitialsOfText(std::string_view(haystack).substr(0, valueLength), haystack);
          publicfunction::UpperCaseAsciiInPlace(haystack);
          textRule = ContainsBytes(haystack, needle);
        }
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
