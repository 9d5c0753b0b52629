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

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool FoldedEqual(std::string_view text, std::string_view upper) {
  for (size_t i = 0; i < upper.size(); ++i)
    if (Fold(text[i]) != upper[i]) return false;
  return true;
}

// Whether the upper-case needle occurs in the value folded to upper case and followed by its
// initials (already capitals), without building that text: in the value, in the initials, or
// across the two.
bool ValueWithInitialsContains(std::string_view value, std::string_view initials, std::string_view needle) {
  if (needle.empty() || value.size() + initials.size() < needle.size()) return false;
  for (size_t i = 0; i + needle.size() <= value.size(); ++i)
    if (FoldedEqual(value.substr(i, needle.size()), needle)) return true;
  if (initials.find(needle) != std::string_view::npos) return true;
  for (size_t head = 1; head < needle.size(); ++head)  // head bytes from the value's end
    if (head <= value.size() && needle.size() - head <= initials.size() &&
        FoldedEqual(value.substr(value.size() - head), needle.substr(0, head)) &&
        initials.substr(0, needle.size() - head) == needle.substr(head))
      return true;
  return false;
}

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
        std::string_view value;
        if (store.IsTextField(chosen)) {
          value = store.TextViewAt(row, chosen);
        } else {
          buffer.clear();
          store.AppendTextAt(row, chosen, buffer);
          value = buffer;
        }
        haystack.clear();  // here: the initials alone; a refine adds none
        if (!query.refine) publicfunction::AppendPinyinInitialsOfText(value, haystack);
        textRule = ValueWithInitialsContains(value, haystack, needle) && (!query.refine || nameListed(row));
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
