#pragma once
// Contacts as comma-separated text, the way Excel and WPS save a sheet: read with a header row
// whose columns the user assigns to fields, written with the Chinese field names as header.

#include <string>
#include <string_view>
#include <vector>

#include "gbtext.h"
#include "people.h"

namespace data {
class RecordStore;
}

namespace exchange {

// A CSV file as read: its first row and the rows after it, text in GB18030.
struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;  // as long as the file has them, not padded
};

// The text of a CSV file's bytes in GB18030: UTF-8 with or without its byte-order mark when the
// bytes are valid UTF-8, otherwise GBK/GB18030 (what Excel saves on a Chinese Windows).
std::string DecodeCsvText(std::string_view bytes);

// Records of RFC 4180 text: fields separated by commas, quoted fields with commas, doubled quotes
// and line breaks inside, records ended by CR LF or LF (or the end). Lenient where Excel is: a
// quote inside an unquoted field is a character, text after a closing quote joins the field.
std::vector<std::vector<std::string>> ParseCsvRecords(std::string_view text);

// The table of a file's bytes: the first record is the header; records whose cells are all blank
// (Excel leaves such rows behind formatted cells) are dropped.
CsvTable ParseCsv(std::string_view bytes);
// Throws platform::Error naming the path when the file cannot be read, when it is an Excel
// workbook (.xlsx or .xls), which has to be saved as CSV first, or when it is no text at all.
CsvTable ReadCsvFile(const std::string& path);

// For each column the field its values go to, "" for a column not imported, or one of these:
// values kept in "备注" under the column's header (e-mail, WeChat, QQ, company...), and the parts
// of a name that a sheet writes in columns of their own.
inline const std::string kToRemarks = publicfunction::Gb(u8"记入备注");
inline const std::string kFamilyName = publicfunction::Gb(u8"姓");
inline const std::string kGivenName = publicfunction::Gb(u8"名");
inline const std::string kMiddleName = publicfunction::Gb(u8"中间名");
using ColumnMapping = std::vector<std::string>;

// The field each header names: a field's own name or a common other name for it ("手机",
// "Mobile", "地址", "生日", "Notes", Google Contacts' "Phone 1 - Value", Outlook's "Business
// Phone", ...), ignoring ASCII case, spaces, '_' and '-'. A field goes to the first column that
// names it, the later ones are not imported unless the user says so; only "电话" and kToRemarks
// take every column that names them.
ColumnMapping GuessMapping(const std::vector<std::string>& header);

// The people of the table's rows under a mapping. Columns mapped to the same field give their
// values joined by a space (two phone columns into "电话"); blank cells carry nothing; kToRemarks
// columns give Person::unfiled under their header; a row without "姓名" is named by its parts.
std::vector<Person> PeopleFromCsv(const CsvTable& table, const ColumnMapping& mapping);

// The records of the rows as a CSV file: UTF-8 with a byte-order mark (so Excel takes it for
// UTF-8), a header row of the field names in their order, CR LF after every record, fields
// quoted when they hold a comma, a quote or a line break. A line break inside a value is written
// as LF, as Excel writes one inside a cell.
std::string CsvBytes(const data::RecordStore& store, const std::vector<size_t>& rows);
// Writes them atomically; throws platform::Error naming the path.
void WriteCsvFile(const std::string& path, const data::RecordStore& store, const std::vector<size_t>& rows);

}  // namespace exchange
