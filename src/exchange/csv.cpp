#include "csv.h"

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

bool AllBlank(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells)
    if (!publicfunction::IsBlank(cell)) return false;
  return true;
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

std::vector<std::vector<std::string>> ParseCsvRecords(std::string_view text) {
  // The delimiters are all below 0x40, so they never occur inside a GB18030 character and the
  // bytes can be scanned as they are.
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;   // inside a quoted part
  bool started = false;  // the record has begun (an empty quoted field counts)
  size_t i = 0;
  const auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
  };
  const auto endRecord = [&] {
    endField();
    records.push_back(std::move(record));
    record.clear();
    started = false;
  };
  while (i < text.size()) {
    const char c = text[i];
    const bool lineBreak = !quoted && (c == '\r' || c == '\n');
    if (!lineBreak) started = true;
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      ++i;
      continue;
    }
    if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      endField();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRecord();
    } else {
      field += c;
    }
    ++i;
  }
  // The last record needs no line break; a line break at the very end adds no record.
  if (started) endRecord();
  return records;
}

CsvTable ParseCsv(std::string_view bytes) {
  std::vector<std::vector<std::string>> records = ParseCsvRecords(DecodeCsvText(bytes));
  CsvTable table;
  if (records.empty()) return table;
  table.header = std::move(records.front());
  for (size_t r = 1; r < records.size(); ++r)
    if (!AllBlank(records[r])) table.rows.push_back(std::move(records[r]));
  return table;
}

CsvTable ReadCsvFile(const std::string& path) {
  const std::string bytes = platform::ReadWholeFile(path);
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
  return ParseCsv(bytes);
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

std::vector<Person> PeopleFromCsv(const CsvTable& table, const ColumnMapping& mapping) {
  std::vector<Person> people;
  people.reserve(table.rows.size());
  std::string family, middle, given;
  for (const std::vector<std::string>& row : table.rows) {
    Person person;
    family.clear();
    middle.clear();
    given.clear();
    for (size_t column = 0; column < row.size() && column < mapping.size(); ++column) {
      const std::string& target = mapping[column];
      if (target.empty()) continue;
      std::string cell = publicfunction::Trim(row[column]);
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
    people.push_back(std::move(person));
  }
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
