#pragma once
// Search and refine, apart from the window: which records a search text matches, and the search
// history. Texts are GB18030 bytes.

#include <string>
#include <string_view>
#include <vector>

#include "publicfunction.h"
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

// The text rule for the value of the one field chosen, made once for a search text (trimmed):
// the text occurs on whole characters in the value followed by its pinyin initials, or, in a
// search, the value reads as that pinyin (publicfunction::PinyinNeedle); a refine looks at the
// value alone. Not for use from two threads at once (it keeps a buffer).
class ValueRule {
 public:
  ValueRule(std::string_view text, bool refine);
  bool Matches(std::string_view value) const;

 private:
  publicfunction::CharacterNeedle needle_;
  publicfunction::PinyinNeedle pinyin_;
  bool withInitials_;
  bool startsWithLetter_;
  bool readAsPinyin_;
  mutable std::string haystack_;
};

struct Match {
  std::string name;  // the record's "姓名"
  size_t row;        // the record's 0-based position in record order
};

// Every record that the query matches, in record order, once per rule that holds (a record can
// be listed twice). The cursor does not move.
//  - text rule: the trimmed text occurs in the haystack on whole characters (it begins and ends
//    on a character boundary; ASCII letters that are characters of their own match in either
//    case): one field's value followed by its pinyin initials (a refine adds no initials and also
//    needs the record's name inside the saved list text), or with every field, ";" before each
//    value. With one field chosen a search (not a refine) also finds the value when the text
//    reads as pinyin of some of its characters (see publicfunction::PinyinNeedle: "zs",
//    "zhangsan", "zhs", "dtf" and "stf" for 单田芳);
//  - "all" (exactly, untrimmed) lists every record;
//  - an untrimmed empty text with one field chosen lists the records whose value is blank.
// An empty or blank text with every field chosen matches nothing.
std::vector<Match> MatchingRecords(const data::RecordStore& store, const Query& query);

// The "姓名" of every match, as above.
std::vector<std::string> MatchingNames(const data::RecordStore& store, const Query& query);

// The history gains the untrimmed text as its first entry unless the text is blank or an entry
// equals it ignoring ASCII case. Returns whether it was added.
bool AddToHistory(std::vector<std::string>& history, const std::string& text);

// The history as written at shutdown: its first 22 entries.
std::vector<std::string> HistoryToSave(const std::vector<std::string>& history);

}  // namespace search
