#include "csv.h"

#include <algorithm>
#include <map>
#include <set>

#include "contactschema.h"
#include "error.h"
#include "filesystem.h"
#include "gbtext.h"
#include "progress.h"
#include "recordstore.h"
#include "textrules.h"

namespace exchange {

using publicfunction::Gb;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A header as compared: trimmed, ASCII in lower case, without spaces, '_' and '-' ("Mobile
// Phone", "mobile_phone" and "MobilePhone" are one).
std::string HeaderKey(std::string_view header) {
  std::string key;
  for (const char c : publicfunction::LowerCaseAscii(publicfunction::Trim(header)))
    if (c != ' ' && c != '_' && c != '-') key += c;
  return key;
}

// Other names spreadsheets and phone programs give the fields, besides the fields' own.
const std::map<std::string, std::string>& Aliases() {
  static const std::map<std::string, std::string> aliases = [] {
    const std::vector<std::pair<const std::string*, std::vector<std::u8string_view>>> table = {
        {&data::kFieldName,
         {u8"名字", u8"名称", u8"联系人", u8"联系人姓名", u8"客户姓名", u8"显示名称", u8"name", u8"fullname",
          u8"displayname"}},
        {&data::kFieldSex, {u8"gender", u8"sex"}},
        {&data::kFieldSpouse, {u8"爱人", u8"配偶姓名", u8"spouse"}},
        {&data::kFieldCategory, {u8"分类", u8"分组", u8"category", u8"group"}},
        {&data::kFieldBirthDate,
         {u8"生日", u8"出生", u8"出生年月", u8"出生年月日", u8"birthday", u8"birthdate", u8"dateofbirth", u8"dob"}},
        {&data::kFieldSpouseBirthDate, {u8"配偶生日", u8"spousebirthday"}},
        {&data::kFieldPhone,
         {u8"手机", u8"手机号", u8"手机号码", u8"电话号码", u8"联系电话", u8"联系方式", u8"移动电话", u8"座机",
          u8"phone", u8"phonenumber", u8"mobile", u8"mobilephone", u8"cellphone", u8"tel", u8"telephone",
          // Google Contacts and Outlook
          u8"phone1value", u8"phone2value", u8"phone3value", u8"phone4value", u8"phone5value", u8"businessphone",
          u8"businessphone2", u8"homephone", u8"homephone2", u8"otherphone", u8"primaryphone", u8"carphone"}},
        {&data::kFieldAddress,
         {u8"地址", u8"家庭住址", u8"家庭地址", u8"联系地址", u8"住所", u8"address", u8"homeaddress",
          u8"address1formatted"}},
        // "Title" is not here: Outlook means Mr. or Ms. by it.
        {&data::kFieldOccupation,
         {u8"工作", u8"职务", u8"单位", u8"工作单位", u8"公司", u8"occupation", u8"job", u8"jobtitle",
          u8"organization1title"}},
        {&kFamilyName, {u8"姓", u8"姓氏", u8"familyname", u8"lastname", u8"surname"}},
        {&kGivenName, {u8"名", u8"givenname", u8"firstname"}},
        {&kMiddleName, {u8"中间名", u8"additionalname", u8"middlename"}},
        {&kToRemarks,
         {u8"邮箱", u8"电子邮件", u8"电子邮箱", u8"微信", u8"微信号", u8"qq", u8"qq号", u8"网址", u8"主页", u8"email",
          u8"emailaddress", u8"email2address", u8"email3address", u8"email1value", u8"email2value", u8"email3value",
          u8"wechat", u8"webpage", u8"website", u8"website1value", u8"company", u8"organization",
          u8"organization1name", u8"department", u8"organization1department"}},
        {&data::kFieldIncome, {u8"income"}},
        {&data::kFieldMarried, {u8"婚姻", u8"婚姻状况", u8"married", u8"maritalstatus"}},
        {&data::kFieldEducation, {u8"文化程度", u8"education"}},
        {&data::kFieldHobbies, {u8"兴趣", u8"兴趣爱好", u8"hobby", u8"hobbies", u8"interests"}},
        {&data::kFieldRelationship, {u8"relationship", u8"relation"}},
        {&data::kFieldIntroducer, {u8"推荐人", u8"introducer", u8"referrer", u8"referredby"}},
        {&data::kFieldNeeds, {u8"需求", u8"needs"}},
        {&data::kFieldFeedback, {u8"feedback"}},
        {&data::kFieldFollowUp, {u8"跟进", u8"followup"}},
        {&data::kFieldRemarks,
         {u8"说明", u8"附注", u8"notes", u8"note", u8"remarks", u8"remark", u8"comment", u8"comments"}},
    };
    std::map<std::string, std::string> byKey;
    for (const data::FieldDef& field : data::ContactFields()) byKey.emplace(HeaderKey(field.name), field.name);
    for (const auto& [field, names] : table)
      for (const std::u8string_view name : names) byKey.emplace(HeaderKey(Gb(name)), *field);
    return byKey;
  }();
  return aliases;
}

void AppendField(std::string& out, std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (const char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string DecodeCsvText(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) return GbFromUtf8(bytes.substr(kUtf8Bom.size()));
  if (IsValidUtf8(bytes)) return GbFromUtf8(bytes);
  // GBK bytes are GB18030 bytes already: the program's own text.
  return std::string(bytes);
}

// Builds a table over text it parses where it lies.
struct CsvTableBuilder {
  // The records of the text, their cells written back over it from its start: a cell is never
  // longer than what it was read from (quotes, commas and line breaks go, a doubled quote becomes
  // one), so the writing never overtakes the reading. rows.text_ is the text, cut to the cells.
  static void Parse(std::string&& text, CsvRows& rows) {
    // The delimiters are all below 0x40, so they never occur inside a GB18030 character and the
    // bytes can be scanned as they are.
    std::vector<size_t>& cellEnds = rows.cellEnds_;
    std::vector<size_t>& recordStarts = rows.rowStarts_;
    // A cell ends at a comma, a line break or the end, a record at a line break or the end: the
    // vectors are sized once instead of growing (and being held twice while they grow).
    size_t commas = 0, breaks = 0;
    for (const char c : text) {
      commas += c == ',' ? 1 : 0;
      breaks += c == '\n' || c == '\r' ? 1 : 0;
    }
    cellEnds.reserve(commas + breaks + 1);
    recordStarts.reserve(breaks + 2);  // and the one the end opens
    char* const data = text.data();
    const size_t size = text.size();
    size_t out = 0;        // where the next byte of a cell goes
    bool quoted = false;   // inside a quoted part
    bool started = false;  // the record has begun (an empty quoted field counts)
    bool fieldEmpty = true;
    size_t i = 0;
    const auto endField = [&] {
      if (recordStarts.back() == kOpen) recordStarts.back() = cellEnds.size();
      cellEnds.push_back(out);
      fieldEmpty = true;
    };
    const auto endRecord = [&] {
      endField();
      recordStarts.push_back(kOpen);
      started = false;
    };
    recordStarts.push_back(kOpen);
    while (i < size) {
      const char c = data[i];
      const bool lineBreak = !quoted && (c == '\r' || c == '\n');
      if (!lineBreak) started = true;
      if (quoted) {
        if (c == '"') {
          if (i + 1 < size && data[i + 1] == '"') {
            data[out++] = '"';
            fieldEmpty = false;
            ++i;
          } else {
            quoted = false;
          }
        } else {
          data[out++] = c;
          fieldEmpty = false;
        }
        ++i;
        continue;
      }
      if (c == '"' && fieldEmpty) {
        quoted = true;
      } else if (c == ',') {
        endField();
      } else if (c == '\r' || c == '\n') {
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
        endRecord();
      } else {
        data[out++] = c;
        fieldEmpty = false;
      }
      ++i;
    }
    // The last record needs no line break; a line break at the very end adds no record.
    if (started) endRecord();
    recordStarts.pop_back();  // the one a line break opened, never begun
    text.resize(out);
    rows.text_ = std::move(text);
  }

  // The first record taken out as the header, the records whose cells are all blank dropped,
  // the rest moved down over them in place.
  static void Tabulate(CsvRows& rows, std::vector<std::string>& header) {
    std::string& text = rows.text_;
    std::vector<size_t>& cellEnds = rows.cellEnds_;
    std::vector<size_t>& rowStarts = rows.rowStarts_;
    const size_t records = rowStarts.size();
    if (records == 0) return;
    const auto cellsOf = [&](size_t record) {
      return std::pair(rowStarts[record], record + 1 < records ? rowStarts[record + 1] : cellEnds.size());
    };
    const auto startOf = [&](size_t cell) { return cell == 0 ? size_t{0} : cellEnds[cell - 1]; };
    for (auto [first, last] = cellsOf(0); first < last; ++first)
      header.emplace_back(text, startOf(first), cellEnds[first] - startOf(first));
    size_t keptRows = 0, keptCells = 0, keptText = 0;
    for (size_t record = 1; record < records; ++record) {
      const auto [first, last] = cellsOf(record);
      bool blank = true;
      for (size_t cell = first; cell < last && blank; ++cell)
        blank = publicfunction::IsBlank(std::string_view(text).substr(startOf(cell), cellEnds[cell] - startOf(cell)));
      if (blank) continue;
      const size_t from = startOf(first), length = cellEnds[last - 1] - from;
      std::copy(text.begin() + static_cast<std::ptrdiff_t>(from),
                text.begin() + static_cast<std::ptrdiff_t>(from + length),
                text.begin() + static_cast<std::ptrdiff_t>(keptText));
      rowStarts[keptRows++] = keptCells;
      for (size_t cell = first; cell < last; ++cell) cellEnds[keptCells++] = cellEnds[cell] - from + keptText;
      keptText += length;
    }
    text.resize(keptText);
    cellEnds.resize(keptCells);
    rowStarts.resize(keptRows);
  }

  static constexpr size_t kOpen = static_cast<size_t>(-1);  // a record whose first cell is to come
};

std::vector<std::string> CsvRows::Row::Cells() const {
  std::vector<std::string> cells;
  cells.reserve(size());
  for (size_t column = 0; column < size(); ++column) cells.emplace_back((*this)[column]);
  return cells;
}

bool CsvRows::Row::operator==(const std::vector<std::string>& cells) const {
  if (cells.size() != size()) return false;
  for (size_t column = 0; column < size(); ++column)
    if ((*this)[column] != cells[column]) return false;
  return true;
}

bool CsvRows::operator==(const std::vector<std::vector<std::string>>& rows) const {
  if (rows.size() != size()) return false;
  for (size_t row = 0; row < size(); ++row)
    if (!((*this)[row] == rows[row])) return false;
  return true;
}

std::vector<std::vector<std::string>> ParseCsvRecords(std::string_view text) {
  CsvRows records;
  CsvTableBuilder::Parse(std::string(text), records);
  std::vector<std::vector<std::string>> cells;
  cells.reserve(records.size());
  for (const CsvRows::Row record : records) cells.push_back(record.Cells());
  return cells;
}

CsvTable ParseCsvText(std::string text) {
  CsvTable table;
  CsvTableBuilder::Parse(std::move(text), table.rows);
  CsvTableBuilder::Tabulate(table.rows, table.header);
  return table;
}

CsvTable ParseCsv(std::string_view bytes) { return ParseCsvText(DecodeCsvText(bytes)); }

CsvTable ReadCsvFile(const std::string& path) {
  std::string bytes = platform::ReadWholeFile(path);
  // Text never holds a NUL byte; a picture or a program chosen by mistake does, near its start.
  if (bytes.find('\0') != std::string::npos && !bytes.starts_with("PK\x03\x04") &&
      !bytes.starts_with("\xD0\xCF\x11\xE0"))
    throw platform::Error(Gb(u8"文件 \"") + path + Gb(u8"\" 不是文本文件, 无法作为 CSV 导入"),
                          platform::ErrorCause::BadContent);
  // A workbook chosen in place of its CSV would show as a page of garbage in the preview.
  if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("\xD0\xCF\x11\xE0"))
    throw platform::Error(Gb(u8"文件 \"") + path +
                              Gb(u8"\" 是 Excel 工作簿, 不是 CSV 文件: 请在 Excel 中另存为 \"CSV (逗号分隔)\" 后再导入"),
                          platform::ErrorCause::BadContent);
  std::string text = DecodeCsvText(bytes);
  // The file's bytes are done with once decoded: parsing need not hold them beside the text,
  // nor the text the room it was given for the worst case.
  std::string().swap(bytes);
  text.shrink_to_fit();
  return ParseCsvText(std::move(text));
}

ColumnMapping GuessMapping(const std::vector<std::string>& header) {
  ColumnMapping mapping;
  std::set<std::string> taken;
  for (const std::string& column : header) {
    const auto it = Aliases().find(HeaderKey(column));
    // Numbers and the values kept in "备注" gather from every column that holds them.
    const bool gathers = it != Aliases().end() && (it->second == data::kFieldPhone || it->second == kToRemarks);
    if (it != Aliases().end() && (taken.insert(it->second).second || gathers))
      mapping.push_back(it->second);
    else
      mapping.emplace_back();
  }
  return mapping;
}

namespace {

bool HasCjk(std::string_view gb) {
  for (const QChar c : publicfunction::ToQString(gb))
    if ((c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF) || c.isSurrogate()) return true;
  return false;
}

// The name of a row that gives its parts only: a Chinese name family name first and without
// spaces, any other given name first ("Mary Ann Lee").
std::string JoinName(const std::string& family, const std::string& middle, const std::string& given) {
  if (HasCjk(family + middle + given)) return family + middle + given;
  std::string name;
  for (const std::string* part : {&given, &middle, &family})
    if (!part->empty()) name += (name.empty() ? "" : " ") + *part;
  return name;
}

}  // namespace

Person PersonFromCsv(const CsvTable& table, size_t row, const ColumnMapping& mapping) {
  Person person;
  std::string family, middle, given;
  const CsvRows::Row cells = table.rows[row];
  for (size_t column = 0; column < cells.size() && column < mapping.size(); ++column) {
    const std::string& target = mapping[column];
    if (target.empty()) continue;
    std::string cell = publicfunction::Trim(cells[column]);
    if (cell.empty()) continue;
    if (target == kToRemarks) {
      person.unfiled.emplace_back(publicfunction::Trim(table.header[column]), std::move(cell));
      continue;
    }
    std::string& value = target == kFamilyName ? family
                         : target == kMiddleName ? middle
                         : target == kGivenName  ? given
                                                 : person[target];
    if (!value.empty()) value += ' ';
    value += cell;
  }
  if (!person.contains(data::kFieldName))
    if (std::string name = JoinName(family, middle, given); !name.empty()) person[data::kFieldName] = std::move(name);
  return person;
}

std::vector<Person> PeopleFromCsv(const CsvTable& table, const ColumnMapping& mapping) {
  std::vector<Person> people;
  people.reserve(table.rows.size());
  for (size_t row = 0; row < table.rows.size(); ++row) people.push_back(PersonFromCsv(table, row, mapping));
  return people;
}

std::string CsvBytes(const data::RecordStore& store, const std::vector<size_t>& rows) {
  std::string out(kUtf8Bom);
  const size_t fieldCount = store.FieldCount();
  for (size_t f = 0; f < fieldCount; ++f) {
    if (f > 0) out += ',';
    AppendField(out, Utf8FromGb(store.FieldName(f)));
  }
  out += "\r\n";
  for (const size_t row : rows) {
    if (const auto done = static_cast<size_t>(&row - rows.data()); (done & 0x3FFF) == 0)
      platform::ReportProgress(done, rows.size());
    for (size_t f = 0; f < fieldCount; ++f) {
      if (f > 0) out += ',';
      AppendField(out, Utf8FromGb(WithLineBreaks(store.TextAt(row, f), "\n")));
    }
    out += "\r\n";
  }
  return out;
}

void WriteCsvFile(const std::string& path, const data::RecordStore& store, const std::vector<size_t>& rows) {
  platform::WriteFileAtomic(path, CsvBytes(store, rows));
}

}  // namespace exchange
