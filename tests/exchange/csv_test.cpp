// CSV files as Excel and WPS save them, read into tables and people; and the CSV the program writes.

#include <gtest/gtest.h>

#include "csv.h"
#include "error.h"
#include "xlsx.h"
#include "exchangetest.h"
#include "testsupport.h"

using exchangetest::P;
using exchangetest::Show;
using testsupport::Gb;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A sheet as a Chinese Excel saves it: a comma inside an address, a remark over two lines (LF
// inside the cell, CR LF after each row), doubled quotes, a row without a name, a row left empty
// but for its commas, and no line break after the last row.
const std::u8string_view kSheet =
    u8"姓名,手机,地址,生日,备注,职务\r\n"
    u8"张三,13800138000,\"深圳市南山区科技路1号,2栋\",1990/5/1,\"老客户\n喜欢喝茶\",经理\r\n"
    u8"李四,0755-88886666,,1985/12/3,\"他说\"\"好\"\"\",\r\n"
    u8",13700000000,,,,\r\n"
    u8",,,,,\r\n"
    u8"王五,,,,,教师";

// Passes every cell through Gb, so the expected rows are in the same encoding ParseCsv hands back
// whatever bytes it was given. A single row for the header is taken from the result with front().
Rows Gbs(std::initializer_list<std::initializer_list<std::u8string_view>> rows) {
  Rows out;
  for (const auto& row : rows) {
    std::vector<std::string> cells;
    for (const std::u8string_view cell : row) cells.push_back(Gb(cell));
    out.push_back(std::move(cells));
  }
  return out;
}

// One parameter of CsvEncodings: a name for reports and the whole file content as raw bytes.
struct EncodingCase {
  const char* what;
  std::string bytes;
};
// gtest finds this PrintTo by argument-dependent lookup and prints only the name, instead of
// dumping a megabyte-free but unreadable byte string in every failure report.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.what; }

class CsvEncodings : public ::testing::TestWithParam<EncodingCase> {};

// One sheet saved four ways must give one table. The header comes from the first record, and the
// row of bare commas is dropped. The row without a name is kept. The LF inside the quoted remark
// stays in its cell, doubled quotes come back as one, and the last row counts though no line break
// follows it.
TEST_P(CsvEncodings, GiveTheSameTable) {
  const exchange::CsvTable table = exchange::ParseCsv(GetParam().bytes);
  EXPECT_EQ(table.header, Gbs({{u8"姓名", u8"手机", u8"地址", u8"生日", u8"备注", u8"职务"}}).front());
  EXPECT_EQ(table.rows, Gbs({{u8"张三", u8"13800138000", u8"深圳市南山区科技路1号,2栋", u8"1990/5/1", u8"老客户\n喜欢喝茶", u8"经理"},
                             {u8"李四", u8"0755-88886666", u8"", u8"1985/12/3", u8"他说\"好\"", u8""},
                             {u8"", u8"13700000000", u8"", u8"", u8"", u8""},
                             {u8"王五", u8"", u8"", u8"", u8"", u8"教师"}}));
}

// Copies the char8_t bytes into a std::string one for one, with no conversion, so the cases can
// feed UTF-8 to the parser as plain bytes.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }
// Runs the text through exchange::WithLineBreaks with "\n". The two cases built with it are the
// LF-ended forms of the sheet, and they must parse to the same table as the CR LF ones.
std::string WithLf(std::string text) { return exchange::WithLineBreaks(text, "\n"); }

// The UTF-8 case without a mark must be told from GBK by its bytes alone, while the Utf8Bom case
// carries the EF BB BF mark. The naming lambda makes reports read
// Excel/CsvEncodings.GiveTheSameTable/Gbk and so on.
INSTANTIATE_TEST_SUITE_P(
    Excel, CsvEncodings,
    ::testing::Values(EncodingCase{"Gbk", Gb(kSheet)},  // "CSV (逗号分隔)" on a Chinese Windows
                      EncodingCase{"Utf8Bom", "\xEF\xBB\xBF" + Utf8(kSheet)},  // "CSV UTF-8"
                      EncodingCase{"Utf8WithoutBomLf", WithLf(Utf8(kSheet))},
                      EncodingCase{"GbkLf", WithLf(Gb(kSheet))}),
    [](const auto& test) { return std::string(test.param.what); });

// Records are the raw level under ParseCsv: no header is taken and blank records are kept, as the
// "a\r\rb" case shows.
TEST(CsvRecords, EdgesOfTheFormat) {
  struct Case {
    std::string text;
    Rows records;
  };
  // Worked cases. "" gives no record, but "\"\"" gives one record with one empty cell. A line
  // break at the very end opens no empty record. A lone CR ends a record, so "a\r\rb" gives three,
  // the middle one [""]. Inside quotes, CR LF stays in the cell. A quote in mid-cell is kept as
  // text, and text after a closing quote is appended, so "q"z reads qz.
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {{"a"}}},
      {"a,b\r\n", {{"a", "b"}}},
      {"a,\r\n,b", {{"a", ""}, {"", "b"}}},
      {"\"\"", {{""}}},
      {"\"a\"\"\",\"b\r\nc\"\n", {{"a\"", "b\r\nc"}}},
      {"x\"y,\"q\"z", {{"x\"y", "qz"}}},  // lenient: a stray quote, text after a closing quote
      {"a\r\rb", {{"a"}, {""}, {"b"}}},
      {"\"open", {{"open"}}},  // a quote never closed ends with the text
  };
  // Hex prints the input so that CR, LF and quote bytes can be seen in a failure report.
  for (const Case& c : cases) EXPECT_EQ(exchange::ParseCsvRecords(c.text), c.records) << testsupport::Hex(c.text);
}

// Each case is traced through ParseCsv, which takes the first record as the header and drops blank
// rows.
TEST(CsvTable, RowsAfterBlankOnesKeepTheirCellsWhole) {
  // The cells are moved down over the header and the dropped rows: each must arrive whole.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> header;
    Rows rows;
  } cases[] = {
      {"blank rows between", "a,b\r\n,\r\n x ,\"y\"\"\"\r\n\r\n  ,\t\nlast", {"a", "b"}, {{" x ", "y\""}, {"last"}}},
      {"empty quoted cells", "h\n\"\",\"\"\nq,\"\"\n", {"h"}, {{"q", ""}}},
      {"rows longer than the header", "h\n1,2,3\n,,\n4\n", {"h"}, {{"1", "2", "3"}, {"4"}}},
      {"header only", "h1,h2\r\n", {"h1", "h2"}, {}},
      {"nothing", "", {}, {}},
  };
  for (const auto& c : cases) {
    const exchange::CsvTable table = exchange::ParseCsv(c.bytes);
    EXPECT_EQ(table.header, c.header) << c.what;
    EXPECT_EQ(table.rows, c.rows) << c.what;
    // Sizes are checked before the loop, and each row's Cells() is then compared on its own, so a
    // damaged cell points at its row. The loop is bounded by both sizes, so a short result is
    // never indexed past its end.
    EXPECT_EQ(table.rows.size(), c.rows.size()) << c.what;
    for (size_t r = 0; r < c.rows.size() && r < table.rows.size(); ++r) EXPECT_EQ(table.rows[r].Cells(), c.rows[r]) << c.what;
  }
}

TEST(CsvText, UTF8IsDecodedTheSameWhereverACharacterMeetsTheMegabyteItIsDecodedIn) {
  // The text is decoded a megabyte at a time: a character across that edge must come out whole,
  // and a broken one must still make the file GBK.
  constexpr size_t kEdge = size_t{1} << 20;
  const std::string chinese = "\xE5\xBC\xA0";        // 张, three bytes
  const std::string emoji = "\xF0\x9F\x98\x80";      // four bytes
  for (const std::string& character : {chinese, emoji})
    for (size_t before = 0; before < character.size(); ++before) {
      // The character starts at kEdge - n + 1 + before, so n - 1 - before of its n bytes fall
      // before the edge. For the three-byte character: before 0 puts two bytes in the first
      // megabyte and one in the second, before 1 puts one and two, and before 2 starts it exactly
      // at the edge.
      std::string utf8(kEdge - character.size() + 1 + before, 'a');
      utf8 += character + "b";
      EXPECT_TRUE(exchange::IsValidUtf8(utf8)) << character.size() << " bytes, " << before;
      // Valid UTF-8 comes back in GB form, and Utf8FromGb must rebuild every byte, four-byte
      // characters included.
      const std::string gb = exchange::DecodeCsvText(utf8);
      EXPECT_EQ(exchange::Utf8FromGb(gb), utf8) << character.size() << " bytes, " << before;
      std::string broken = utf8;
      // The text ends with the character and then "b", so size - 2 is the character's last byte.
      // Erasing it leaves a truncated sequence, and DecodeCsvText must then return the bytes
      // unchanged, as GBK.
      broken.erase(broken.size() - 2, 1);  // the character loses its last byte
      EXPECT_FALSE(exchange::IsValidUtf8(broken)) << character.size() << " bytes, " << before;
      EXPECT_EQ(exchange::DecodeCsvText(broken), broken) << "taken as GBK: " << before;
    }
}

// Header matching ignores surrounding spaces and letter case: " Name ", "ADDRESS" and "phone" all
// match. 记入备注 keeps a column that has no field of its own as a labelled value for the remarks. ""
// means the column is left out.
TEST(CsvMapping, HeadersNameFieldsByTheirOwnNamesAndCommonOtherNames) {
  struct Case {
    std::u8string_view header;
    std::u8string_view field;  // "" for none
  };
  const std::vector<Case> cases = {
      {u8"姓名", u8"姓名"},       {u8"名字", u8"姓名"},         {u8" Name ", u8"姓名"},      {u8"Full Name", u8"姓名"},
      {u8"手机", u8"电话"},       {u8"Mobile Phone", u8"电话"}, {u8"phone", u8"电话"},       {u8"地址", u8"住址"},
      {u8"ADDRESS", u8"住址"},    {u8"生日", u8"出生日期"},     {u8"Birthday", u8"出生日期"}, {u8"date_of_birth", u8"出生日期"},
      {u8"备注", u8"备注"},       {u8"Notes", u8"备注"},        {u8"推荐人", u8"介绍人"},    {u8"配偶生日", u8"配偶出生日期"},
      {u8"跟进记录", u8"跟进记录"}, {u8"公司", u8"职业"},       {u8"Email", u8"记入备注"},   {u8"", u8""},
      {u8"Title", u8""},          {u8"Job Title", u8"职业"},   {u8"Company", u8"记入备注"}, {u8"微信", u8"记入备注"},
  };
  // Each header is guessed alone, so the mapping must be a one-element ColumnMapping holding just
  // its field.
  for (const Case& c : cases)
    EXPECT_EQ(exchange::GuessMapping({Gb(c.header)}), exchange::ColumnMapping{Gb(c.field)})
        << exchange::Utf8FromGb(Gb(c.header));
  // A field goes to the first column that names it; numbers and values for 备注 gather from all.
  EXPECT_EQ(exchange::GuessMapping({Gb(u8"手机"), Gb(u8"姓名"), Gb(u8"电话"), Gb(u8"QQ"), Gb(u8"名字"), Gb(u8"邮箱")}),
            (exchange::ColumnMapping{Gb(u8"电话"), Gb(u8"姓名"), Gb(u8"电话"), Gb(u8"记入备注"), "", Gb(u8"记入备注")}));
}

TEST(CsvPeople, TakeTheMappedColumnsAndJoinTwoForOneField) {
  // Traced: the phone cell " 13800138000 " is trimmed. An empty cell gives no field. The QQ value
  // lands among the labelled extras under its header. A row without a name still gives a person,
  // and the one-cell row 李四 is read as though its other cells were empty.
  const exchange::CsvTable table = exchange::ParseCsv(Gb(u8"名字,手机,座机,备注,QQ\r\n"
                                                          u8"张三, 13800138000 ,0755-1234567,,12345\r\n"
                                                          u8",13900139000,,没有名字,\r\n"
                                                          u8"李四\r\n"));
  exchange::ColumnMapping mapping = exchange::GuessMapping(table.header);
  // ASSERT stops the test here if the guess differs, since the next line indexes into the mapping.
  ASSERT_EQ(mapping, (exchange::ColumnMapping{Gb(u8"姓名"), Gb(u8"电话"), Gb(u8"电话"), Gb(u8"备注"), Gb(u8"记入备注")}));
  // A column set to "" gives nothing at all, so the landline is neither joined into 电话 nor kept
  // for the remarks.
  mapping[2] = "";  // the user leaves the landline out
  EXPECT_EQ(Show(exchange::PeopleFromCsv(table, mapping)),
            Show({P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000"}}, {{u8"QQ", u8"12345"}}),
                  P({{u8"电话", u8"13900139000"}, {u8"备注", u8"没有名字"}}),
                  P({{u8"姓名", u8"李四"}})}));
}

// Sheets as other programs write them: the columns the preview guesses, and the people they give.
TEST(CsvPeople, AreThePeopleOfTheRowsOneAtATime) {
  // Family and given name in their own columns are joined given-after-family for 张,三 into 张三 with
  // no space, and given-first with a space for Lee,Mary into Mary Lee. The 邮箱 value becomes a
  // labelled extra.
  const exchange::CsvTable table = exchange::ParseCsv(Gb(u8"姓,名,手机,邮箱\r\n"
                                                          u8"张,三,13800138000,a@b.cn\r\n"
                                                          u8",,13900139000,\r\n"
                                                          u8"Lee,Mary,,\r\n"));
  const exchange::ColumnMapping mapping = exchange::GuessMapping(table.header);
  // CsvPeople builds one person per data row on request through Count and At. Read row by row, it
  // must give exactly what PeopleFromCsv gives for the whole table.
  const exchange::CsvPeople source(table, mapping);
  std::vector<exchange::Person> people;
  for (size_t i = 0; i < source.Count(); ++i) people.push_back(source.At(i));
  EXPECT_EQ(Show(people), Show(exchange::PeopleFromCsv(table, mapping)));
  EXPECT_EQ(Show(people), Show({P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000"}}, {{u8"邮箱", u8"a@b.cn"}}),
                                P({{u8"电话", u8"13900139000"}}), P({{u8"姓名", u8"Mary Lee"}})}));
  // At(0) asked a second time must give the same person as the first time it was asked.
  EXPECT_EQ(Show({source.At(0)}), Show({people[0]})) << "asked again, a row gives its person again";
}

TEST(CsvMapping, SheetsOfGoogleOutlookAndWps) {
  struct Case {
    const char* what;
    std::u8string_view text;
    std::vector<exchange::Person> people;
  };
  // Traced for Google Contacts: the Type columns are dropped, and both phone values join into 电话
  // with a space. The organization name becomes a labelled extra while its title maps to 职业.
  // Mary's row has no Name, so Given, Additional and Family give "Mary Ann Lee".
  const std::vector<Case> cases = {
      {"Google Contacts",
       u8"Name,Given Name,Additional Name,Family Name,Birthday,Notes,E-mail 1 - Type,E-mail 1 - Value,"
       u8"Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Address 1 - Formatted,"
       u8"Organization 1 - Name,Organization 1 - Title\r\n"
       u8"张三,三,,张,1990-05-01,老客户,* Home,zs@example.cn,Mobile,+86 139-0000-6666,Work,010-65521234,"
       u8"北京市朝阳区,平安,经理\r\n"
       u8",Mary,Ann,Lee,,,,,,,,,,,\r\n",
       {P({{u8"姓名", u8"张三"}, {u8"出生日期", u8"1990-05-01"}, {u8"备注", u8"老客户"},
           {u8"电话", u8"+86 139-0000-6666 010-65521234"}, {u8"住址", u8"北京市朝阳区"}, {u8"职业", u8"经理"}},
          {{u8"E-mail 1 - Value", u8"zs@example.cn"}, {u8"Organization 1 - Name", u8"平安"}}),
        P({{u8"姓名", u8"Mary Ann Lee"}})}},
      {"Outlook",
       u8"Title,First Name,Middle Name,Last Name,Company,Job Title,Business Phone,Home Phone,Mobile Phone,"
       u8"Other Phone,E-mail Address,Web Page,Birthday\r\n"
       u8"Mr.,John,,Smith,Acme,Engineer,(415) 555-0100,,,,john@acme.com,https://acme.com,3/21/1980\r\n"
       u8",四,,李,,,,,13800138000,0755-88886666,,,0/0/00\r\n",
       {P({{u8"姓名", u8"John Smith"}, {u8"职业", u8"Engineer"}, {u8"电话", u8"(415) 555-0100"},
           {u8"出生日期", u8"3/21/1980"}},
          {{u8"Company", u8"Acme"}, {u8"E-mail Address", u8"john@acme.com"}, {u8"Web Page", u8"https://acme.com"}}),
        P({{u8"姓名", u8"李四"}, {u8"电话", u8"13800138000 0755-88886666"}, {u8"出生日期", u8"0/0/00"}})}},
      {"WPS",
       u8"姓名,手机,微信,QQ,邮箱,地址,生日,公司,备注\r\n"
       u8"王五,13900139000,wangwu,10001,ww@qq.com,深圳,1985年3月2日,平安,朋友介绍\r\n",
       {P({{u8"姓名", u8"王五"}, {u8"电话", u8"13900139000"}, {u8"住址", u8"深圳"}, {u8"出生日期", u8"1985年3月2日"},
           {u8"职业", u8"平安"}, {u8"备注", u8"朋友介绍"}},
          {{u8"微信", u8"wangwu"}, {u8"QQ", u8"10001"}, {u8"邮箱", u8"ww@qq.com"}})}},
  };
  for (const Case& c : cases) {
    // The text goes through Gb and back with Utf8FromGb, so ParseCsv is handed UTF-8 with no
    // byte-order mark.
    const exchange::CsvTable table = exchange::ParseCsv(exchange::Utf8FromGb(Gb(c.text)));
    EXPECT_EQ(Show(exchange::PeopleFromCsv(table, exchange::GuessMapping(table.header))), Show(c.people)) << c.what;
  }
  // Into the store: Outlook's date read month first, its empty date no value at all.
  data::RecordStore store;
  data::CreateContactStore(store);
  const exchange::CsvTable outlook = exchange::ParseCsv(exchange::Utf8FromGb(Gb(cases[1].text)));
  // On import, "3/21/1980" is read month first as 1980-03-21. "0/0/00" leaves no date and does not
  // count in badDates. Phone numbers keep only their digits, so "(415) 555-0100" becomes
  // 4155550100. The three extras become "Header: value" lines joined by CR LF in 备注, which is what
  // the summary's "3 个值记入备注" counts.
  const exchange::ImportSummary summary =
      exchange::ImportPeople(store, exchange::PeopleFromCsv(outlook, exchange::GuessMapping(outlook.header)));
  EXPECT_EQ(summary.badDates, 0);
  EXPECT_EQ(exchange::Utf8FromGb(exchange::SummaryText(summary)), "导入完成: 新增 2 人, 补充 0 人, 3 个值记入备注");
  EXPECT_EQ(Show(exchangetest::Records(store)),
            Show({P({{u8"姓名", u8"John Smith"}, {u8"出生日期", u8"1980-03-21"}, {u8"电话", u8"4155550100"},
                     {u8"职业", u8"Engineer"},
                     {u8"备注", u8"Company: Acme\r\nE-mail Address: john@acme.com\r\nWeb Page: https://acme.com"}}),
                  P({{u8"姓名", u8"李四"}, {u8"电话", u8"13800138000 075588886666"}})}));
}

TEST(CsvWriting, Utf8WithMarkHeaderRowCrLfAndQuotesWhereNeeded) {
  data::RecordStore store;
  data::CreateContactStore(store);
  exchangetest::Fill(store, {P({{u8"姓名", u8"张三"},
                                {u8"电话", u8"013800138000"},
                                {u8"住址", u8"南山区,科技路"},
                                {u8"出生日期", u8"1990-05-01"},
                                {u8"备注", u8"他说\"好\"\r\n第二行"}}),
                             P({{u8"姓名", u8"李四"}})});
  const std::string header = Utf8(u8"姓名,性别,配偶,类别,出生日期,配偶出生日期,电话,住址,职业,收入,婚否,学历,爱好,"
                                  u8"关系,介绍人,高级主任,需求点,准备销售,已经使用,反馈,跟进记录,备注\r\n");
  // The written bytes are a UTF-8 mark, the header of all 22 fields, then one CR LF-ended row per
  // requested record. Only cells holding a comma, a quote or a line break are quoted, with inner
  // quotes doubled. The CR LF inside the remark is written as LF, and the leading zero of
  // 013800138000 is kept.
  EXPECT_EQ(exchange::CsvBytes(store, {1, 0}),
            "\xEF\xBB\xBF" + header +
                Utf8(u8"张三,,,,1990-05-01,,013800138000,\"南山区,科技路\",,,,,,,,,,,,,,\"他说\"\"好\"\"\n第二行\"\r\n") +
                Utf8(u8"李四,,,,,,,,,,,,,,,,,,,,,\r\n"));
  // With no rows requested, the mark and the header are still written.
  EXPECT_EQ(exchange::CsvBytes(store, {}), "\xEF\xBB\xBF" + header);
}

TEST(CsvFile, AnExcelWorkbookIsRefusedWithWhatToDo) {
  testsupport::TempDir dir;
  data::RecordStore store;
  data::CreateContactStore(store);
  exchangetest::Fill(store, {P({{u8"姓名", u8"张三"}})});
  // The file is given an .xlsx name and real workbook content, so it is the content that is
  // refused when it is read as CSV.
  const std::string path = dir.File(Gb(u8"客户.xlsx"));
  exchange::WriteXlsxFile(path, store, {0});
  try {
    exchange::ReadCsvFile(path);
    FAIL() << "a workbook is no CSV";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Cause(), platform::ErrorCause::BadContent);
    EXPECT_EQ(e.Message(), Gb(u8"文件 \"") + path +
                               Gb(u8"\" 是 Excel 工作簿, 不是 CSV 文件: 请在 Excel 中另存为 \"CSV (逗号分隔)\" 后再导入"));
  }
}

TEST(CsvFile, BytesThatAreNoTextAreRefusedNamingTheFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"照片.csv"));
  // The length argument keeps the bytes after the NULs, which a plain const char* constructor
  // would cut off at the first one.
  testsupport::WriteBytes(path, std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR,a,b\n", 20));
  try {
    exchange::ReadCsvFile(path);
    FAIL() << "a picture is no CSV";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Cause(), platform::ErrorCause::BadContent);
    EXPECT_EQ(e.Message(), Gb(u8"文件 \"") + path + Gb(u8"\" 不是文本文件, 无法作为 CSV 导入"));
  }
}

TEST(CsvRoundTrip, EveryFieldThroughAFileAndBackGivesTheSameRecords) {
  testsupport::TempDir dir;
  data::RecordStore first, second;
  data::CreateContactStore(first);
  data::CreateContactStore(second);
  // The values are chosen for CSV's hard cases: commas and quotes in cells, CR LF inside text, an
  // empty line within 跟进记录, and the comma in "10,000". The two records named 张三 differ only in
  // 介绍人.
  exchangetest::Fill(first, {P({{u8"姓名", u8"张三"},         {u8"性别", u8"男"},
                                {u8"配偶", u8"李梅"},         {u8"类别", u8"A"},
                                {u8"出生日期", u8"1990-05-01"}, {u8"配偶出生日期", u8"1991-12-31"},
                                // as an import writes numbers down, so the new records compare
                                {u8"电话", u8"013800138000 07551234567"},
                                {u8"住址", u8"南山区,\"科技\"路"},  {u8"职业", u8"教师"},
                                {u8"收入", u8"10,000"},       {u8"婚否", u8"是"},
                                {u8"学历", u8"本科"},         {u8"爱好", u8"喝茶"},
                                {u8"关系", u8"朋友"},         {u8"介绍人", u8"王五"},
                                {u8"高级主任", u8"赵六"},     {u8"需求点", u8"保健"},
                                {u8"准备销售", u8"产品A"},    {u8"已经使用", u8"产品B"},
                                {u8"反馈", u8"很好\r\n继续"},
                                {u8"跟进记录", u8"3月1日 电话\r\n\r\n3月5日 见面"},
                                {u8"备注", u8"备注, \"引号\""}}),
                             P({{u8"姓名", u8"李四"}}),
                             P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"孙七"}})});
  const std::string path = dir.File(Gb(u8"导出.csv"));
  // Every row of the store is written through a real file and then read back through ReadCsvFile.
  exchange::WriteCsvFile(path, first, exchange::AllRows(first).rows);
  const exchange::CsvTable table = exchange::ReadCsvFile(path);
  const std::vector<exchange::Person> people = exchange::PeopleFromCsv(table, exchange::GuessMapping(table.header));
  const exchange::ImportSummary back = exchange::ImportPeople(second, people);
  // All three must come in as new records, the two 张三 staying apart, and every field must match
  // the source store.
  EXPECT_EQ(back.added, 3);
  EXPECT_EQ(Show(exchangetest::Records(second)), Show(exchangetest::Records(first)));
  // Into the store it came from: everybody is there already, with everything.
  const auto before = exchangetest::Records(first);
  // Imported back into the source store, each person already matches a record with all of its
  // values, so nothing is added and nothing changes.
  EXPECT_EQ(exchange::ImportPeople(first, people).upToDate, 3);
  EXPECT_EQ(Show(exchangetest::Records(first)), Show(before));
}

}  // namespace
