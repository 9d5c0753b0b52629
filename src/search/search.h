#pragma once
// Search and refine, apart from the window: which records a search text matches, and the search
// history. Texts are GB18030 bytes.

#include <string>
#include <vector>

#include "recordstore.h"

namespace search {

// The field choice that means every field.
std::string AllFieldsChoice();  // "全部"

// The field choice a search uses: an empty choice or a field name (byte for byte) stays;
// anything else becomes "全部".
std::string CheckedFieldChoice(const data::RecordStore& store, const std::string& choice);

struct Query {
  std::string fieldChoice;  // as checked; "" or "全部" search every field
  std::string text;         // as typed, untrimmed
  bool refine = false;
  std::string savedListText;  // refine: the working list as it was, every line ended by CR LF
};

// The "姓名" of every record that the query matches, in record order, once per rule that holds
// (a record can be listed twice). The cursor does not move.
//  - text rule: the trimmed text, ASCII letters folded to upper case, occurs in the folded
//    haystack: one field's value followed by its pinyin initials (a refine adds no initials and
//    also needs the record's name inside the saved list text), or with every field, ";" before
//    each value;
//  - "all" (exactly, untrimmed) lists every record;
//  - an untrimmed empty text with one field chosen lists the records whose value is blank.
// An empty or blank text with every field chosen matches nothing.
std::vector<std::string> MatchingNames(const data::RecordStore& store, const Query& query);

// The history gains the untrimmed text as its first entry unless the text is blank or an entry
// equals it ignoring ASCII case. Returns whether it was added.
bool AddToHistory(std::vector<std::string>& history, const std::string& text);

// The history as written at shutdown: its first 22 entries.
std::vector<std::string> HistoryToSave(const std::vector<std::string>& history);

}  // namespace search
