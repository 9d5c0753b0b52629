#pragma once
// Contacts as comma-separated text, the way Excel and WPS save a sheet: read with a header row
// whose columns the user assigns to fields, written with the Chinese field names as header.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gbtext.h"
#include "people.h"

namespace data {
class RecordStore;
}

namespace exchange {

// The rows of a CSV file after its header. The cells' text lies end to end in one string, with
// where each cell ends: a sheet of a few hundred thousand rows then takes about the size of its
// text, where a string per cell (and a vector per row) took three times that and more.
class CsvRows {
 public:
  // One row's cells, as many as the file has (not padded). Views into the table: valid while it is.
  class Row {
   public:
    size_t size() const { return last_ - first_; }
    bool empty() const { return first_ == last_; }
    std::string_view operator[](size_t column) const { return rows_->Cell(first_ + column); }
    std::vector<std::string> Cells() const;
    bool operator==(const std::vector<std::string>& cells) const;

   private:
    friend class CsvRows;
    Row(const CsvRows* rows, size_t first, size_t last) : rows_(rows), first_(first), last_(last) {}
    const CsvRows* rows_;
    size_t first_, last_;  // cell indexes
  };

  size_t size() const { return rowStarts_.size(); }
  bool empty() const { return rowStarts_.empty(); }
  Row operator[](size_t row) const {
    return Row(this, rowStarts_[row], row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cellEnds_.size());
  }
  bool operator==(const std::vector<std::vector<std::string>>& rows) const;

  // Enough to walk the rows with a range-for loop, and for a test to print them.
  class const_iterator {
   public:
    using value_type = Row;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const CsvRows* rows, size_t row) : rows_(rows), row_(row) {}
    Row operator*() const { return (*rows_)[row_]; }
    const_iterator& operator++() { ++row_; return *this; }
    const_iterator operator++(int) { const const_iterator before = *this; ++row_; return before; }
    bool operator==(const const_iterator& other) const { return row_ == other.row_; }
   private:
    const CsvRows* rows_ = nullptr;
    size_t row_ = 0;
  };
  using iterator = const_iterator;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  friend struct CsvTableBuilder;
  std::string_view Cell(size_t cell) const {
    const size_t start = cell == 0 ? 0 : cellEnds_[cell - 1];
    return std::string_view(text_).substr(start, cellEnds_[cell] - start);
  }
  std::string text_;               // every cell's text, one after another
  std::vector<size_t> cellEnds_;   // where each cell ends in text_, row after row
  std::vector<size_t> rowStarts_;  // each row's first cell
};

// A CSV file as read: its first row and the rows after it, text in GB18030.
struct CsvTable {
  std::vector<std::string> header;
  CsvRows rows;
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
// The same of text already decoded (DecodeCsvText), parsed where it lies: the cells are written
// over the text they came from, so a large file is not held twice.
CsvTable ParseCsvText(std::string text);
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

// The person of one row of the table under a mapping. Columns mapped to the same field give their
// values joined by a space (two phone columns into "电话"); blank cells carry nothing; kToRemarks
// columns give Person::unfiled under their header; a row without "姓名" is named by its parts.
Person PersonFromCsv(const CsvTable& table, size_t row, const ColumnMapping& mapping);
// Every row's person, for a small table. An import takes a large one through CsvPeople, one
// person at a time: a person is a map of strings, tens of times the size of the row it came from.
std::vector<Person> PeopleFromCsv(const CsvTable& table, const ColumnMapping& mapping);

// The rows of the table as people for ImportPeople and CountImport, each made when it is asked
// for. The table and the mapping must outlive it.
class CsvPeople : public PeopleSource {
 public:
  CsvPeople(const CsvTable& table, const ColumnMapping& mapping) : table_(table), mapping_(mapping) {}
  size_t Count() const override { return table_.rows.size(); }
  const Person& At(size_t index) const override {
    person_ = PersonFromCsv(table_, index, mapping_);
    return person_;
  }

 private:
  const CsvTable& table_;
  const ColumnMapping& mapping_;
  mutable Person person_;
};

// The records of the rows as a CSV file: UTF-8 with a byte-order mark (so Excel takes it for
// UTF-8), a header row of the field names in their order, CR LF after every record, fields
// quoted when they hold a comma, a quote or a line break. A line break inside a value is written
// as LF, as Excel writes one inside a cell.
std::string CsvBytes(const data::RecordStore& store, const std::vector<size_t>& rows);
// Writes them atomically; throws platform::Error naming the path.
void WriteCsvFile(const std::string& path, const data::RecordStore& store, const std::vector<size_t>& rows);

}  // namespace exchange
