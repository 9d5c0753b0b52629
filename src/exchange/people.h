#pragma once
// Contacts coming in from phones and spreadsheets, and the records going out to them: what the
// readers hand over, how it joins the record store, and which records an export takes.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class RecordStore;
}

namespace exchange {

// One person as a file describes them: contact field name (GB18030, as in contactschema.h) to
// text (GB18030). Only the fields the file carries are there.
using Person = std::map<std::string, std::string>;

// What an import did. Every person of the file is added, updated or skipped.
struct ImportSummary {
  int added = 0;     // new records
  int updated = 0;   // people who went into a record there already (or added earlier by the same file)
  int skipped = 0;   // people without a name
  int cut = 0;       // values longer than their field, cut to it
  int badDates = 0;  // dates (or other values) that do not read, left out
  int yearless = 0;  // birthdays without a year, left out
};

// Brings people into the store by the rule of the update folder's merge (data::MergeByKey): the
// record with the same "姓名" and "介绍人" (an absent introducer is the empty one) is updated,
// anyone else is added. Only the values a person carries are stored, and an empty value never
// clears one: a spreadsheet's blank cell is no reason to lose what the program holds. Values are
// trimmed; line breaks become CR LF in memos and a space elsewhere; a value longer than its field
// is cut at a character boundary ("电话" before a number that does not fit whole). Dates are read
// as NormalizeDate reads them. The store's controls are suspended meanwhile and see one change at
// the end; the first record is current afterwards. Nothing is written to disk.
ImportSummary ImportPeople(data::RecordStore& store, const std::vector<Person>& people);

// The user's message after an import: "导入完成: 新增 2 人, 更新 1 人; 3 个值过长已截断".
std::string SummaryText(const ImportSummary& summary);

// A date as other programs write it, in the form the store reads ("1990-05-01"): 1990-05-01,
// 1990/5/1, 1990.5.1, 19900501, 1990年5月1日, an ISO time after "T" is dropped. Dates without a
// year (--0501, --05-01, 5月1日) come back as "--MM-DD"; anything else comes back as it was.
std::string NormalizeDate(std::string_view text);
bool IsYearless(std::string_view normalized);

// Telephone numbers of a "电话" text, one by one: split at , ; ， ； 、 / and at spaces. Pieces
// separated by spaces are one number when none of them has seven digits ("138 0013 8000", "0755
// 1234 5678") and separate numbers otherwise ("13800138000 010-12345678").
std::vector<std::string> SplitPhones(std::string_view phones);

// --- which records an export takes (rows of the store, 0-based) ---

struct ExportSelection {
  std::vector<size_t> rows;
  int missingNames = 0;  // names without a record
};
// The records the names bear, in the names' order: every record with that "姓名" (namesakes
// with different introducers are different people), each once. Read by row: the cursor stays.
ExportSelection RowsOfNames(const data::RecordStore& store, const std::vector<std::string>& names);
ExportSelection AllRows(const data::RecordStore& store);

// --- text conversions the file formats share ---

std::string Utf8FromGb(std::string_view gb);
std::string GbFromUtf8(std::string_view utf8);
bool IsValidUtf8(std::string_view bytes);
// Line breaks as one kind: every CR LF, lone CR and lone LF becomes lineBreak.
std::string WithLineBreaks(std::string_view text, std::string_view lineBreak);

}  // namespace exchange
