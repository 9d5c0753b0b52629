#pragma once
// Contacts coming in from phones and spreadsheets, and the records going out to them: what the
// readers hand over, how it joins the record store, and which records an export takes.

#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

namespace data {
class RecordStore;
}

namespace exchange {

// One person as a file describes them: contact field name (GB18030, as in contactschema.h) to
// text (GB18030). Only the fields the file carries are there. Values that have no field of their
// own (an e-mail address, a WeChat or QQ id, the company, a web address) travel beside them with
// the label they are kept under in "备注": {"邮箱", "a@b.cn"} becomes the line "邮箱: a@b.cn".
struct Person : std::map<std::string, std::string> {
  using std::map<std::string, std::string>::map;
  std::vector<std::pair<std::string, std::string>> unfiled;  // label and value, GB18030
  bool operator==(const Person&) const = default;
};

// The people an import takes, in order, each asked for when its turn comes: an import keeps
// none of them, so a sheet of a few hundred thousand rows need never exist as people all at once.
class PeopleSource {
 public:
  virtual ~PeopleSource() = default;
  virtual size_t Count() const = 0;
  // Person index (below Count()); the reference may be to a person the next call replaces.
  virtual const Person& At(size_t index) const = 0;
};

// People read already, as the vCard reader hands them over.
class PeopleList : public PeopleSource {
 public:
  explicit PeopleList(const std::vector<Person>& people) : people_(people) {}
  size_t Count() const override { return people_.size(); }
  const Person& At(size_t index) const override { return people_[index]; }

 private:
  const std::vector<Person>& people_;
};

// What an import did, or would do (CountImport). Every person of the file is added, adds to a
// record (enriched), finds their record up to date, or is skipped.
struct ImportSummary {
  int added = 0;      // new records
  int namesakes = 0;  // of them, people whose name a stored record bears (with another introducer)
  int enriched = 0;   // records there already (or added earlier by the same file) that got something
  int upToDate = 0;   // records that held everything the person brought
  int notes = 0;      // values written into "备注" as labelled lines
  int skipped = 0;    // people without a name
  int cut = 0;        // values longer than their field, cut to it (the whole value goes into "备注")
  int badDates = 0;   // dates (or other values) that do not read, kept in "备注"
  int yearless = 0;   // birthdays without a year, kept in "备注"
  int damagedCards = 0;     // stretches of a vCard file that do not read as cards
  int incompleteCards = 0;  // vCards without their end, read as far as they go
  // The records an undo of the import takes back.
  int Changed() const { return added + enriched; }
};

// Brings people into the store, adding and never overwriting. The record with the same "姓名" and
// "介绍人" (an absent introducer is the empty one; data::MergeByKey) gets what it lacks: an empty
// field takes the person's value; a memo ("反馈", "跟进记录", "备注") gets the text on a line of
// its own unless it holds it already; "电话" gets each number it lacks (compared as
// NormalizePhone writes them) after a space while the field has room. Any other value that
// differs from the stored one is kept in "备注" as the line "导入 住址: ..." and the stored value
// stays. Values without a field (Person::unfiled), numbers that do not fit or cannot be dialled,
// dates that do not read and birthdays without a year go into "备注" as labelled lines too; a line
// "备注" holds already is not added again, so importing a file twice changes nothing. Anyone else
// is added. Values are trimmed; line breaks become CR LF in memos and a space elsewhere; a value
// longer than its field is cut at a character boundary. Records that get nothing are not touched.
// The store's controls are suspended meanwhile and see one change at the end; the first record is
// current afterwards. Nothing is written to disk.
ImportSummary ImportPeople(data::RecordStore& store, const PeopleSource& people);
ImportSummary ImportPeople(data::RecordStore& store, const std::vector<Person>& people);
// The counts ImportPeople would give, by the same rule, leaving the store and its cursor as they are.
ImportSummary CountImport(const data::RecordStore& store, const PeopleSource& people);
ImportSummary CountImport(const data::RecordStore& store, const std::vector<Person>& people);

// The user's message after an import: "导入完成: 新增 2 人, 补充 1 人, 3 个值记入备注; 1 张名片不完整".
std::string SummaryText(const ImportSummary& summary);
// The same counts before the import: "将新增 2 人, 补充 1 人, ...".
std::string PreviewText(const ImportSummary& summary);

// A telephone number as people type it at home: spaces, dashes, dots and brackets removed, a
// leading "tel:" dropped, and China's country code (+86, 0086) too, with the trunk 0 a landline
// then needs ("+86 139-0000-6666" is 13900006666, "+86 10 1234 5678" is 01012345678).
std::string NormalizePhone(std::string_view number);
// Whether a normalized number can be dialled: digits (at least three), * and #, an optional
// leading +. A SIP address or a pager's e-mail address cannot.
bool IsDialable(std::string_view normalized);

// A date as other programs write it, in the form the store reads ("1990-05-01"): 1990-05-01,
// 1990/5/1, 1990.5.1, 19900501, 1990年5月1日, an ISO time after "T" is dropped. Dates without a
// year (--0501, --05-01, 5月1日) come back as "--MM-DD"; Outlook's month/day/year (3/21/1980) is
// read too, and its empty date (0/0/00, 0/0/0000) comes back as ""; anything else comes back as
// it was.
std::string NormalizeDate(std::string_view text);
bool IsYearless(std::string_view normalized);

// Telephone numbers of a "电话" text, one by one: split at , ; ， ； 、 / and at spaces. Pieces
// separated by spaces are one number when none of them has seven digits ("138 0013 8000", "0755
// 1234 5678") and separate numbers otherwise ("13800138000 010-12345678"); a country code on its
// own ("+86 139-0000-6666") belongs to the number after it.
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
