// vCards as phones write them, read into people; and the vCards the program writes.

#include <gtest/gtest.h>

#include "contactschema.h"
#include "error.h"
#include "exchangetest.h"
#include "filesystem.h"
#include "testsupport.h"
#include "vcard.h"

using exchangetest::P;
using exchangetest::Show;
using testsupport::Gb;

namespace {

// Android's "export to .vcf": version 2.1, Chinese in quoted-printable UTF-8 with soft line
// breaks, one contact from an older phone in GBK, the same number twice, a contact without a name.
const std::string kAndroid =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=B8=89;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=B8=89\r\n"
    "TEL;CELL:138-0013-8000\r\n"
    "TEL;HOME:0755 8888 6666\r\n"
    "TEL;CELL;PREF:138-0013-8000\r\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E7=A7=91=E6=8A=80=E8=B7=AF1=E5=8F=B7;=E6=B7=B1=E5=9C=B3=\r\n"
    "=E5=B8=82;=E5=B9=BF=E4=B8=9C=E7=9C=81;518000;=E4=B8=AD=E5=9B=BD\r\n"
    "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E8=80=81=E5=AE=A2=E6=88=B7=0D=0A=E5=96=9C=E6=AC=A2=E5=96=9D=\r\n"
    "=E8=8C=B6, =E5=91=A8=E6=9C=AB=E6=9C=89=E7=A9=BA\r\n"
    "BDAY:1990-05-01\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=GBK;ENCODING=QUOTED-PRINTABLE:=C0=EE;=CB=C4;;;\r\n"
    "FN;CHARSET=GBK;QUOTED-PRINTABLE:=C0=EE=CB=C4\r\n"
    "TEL;CELL:13900139000\r\n"
    "TEL;WORK:13900139000\r\n"
    "BDAY:19851203\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E4=BA=94;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BA=94 =E7=8E=8B\r\n"
    "TEL;CELL:+86 137 0013 7000\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "TEL;CELL:10086\r\n"
    "END:VCARD\r\n";

// An iPhone's export: version 3.0, UTF-8, grouped properties, escapes, a birthday without a year
// under Apple's stand-in year, a photo, and lines folded every 75 bytes, once in the middle of a
// character (爬 is E7 88 AC).
const std::string kIPhone =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Apple Inc.//iPhone OS 17.2//EN\r\n"
    "N:\xE9\x99\x88;\xE5\xB0\x8F\xE6\x98\x8E;;;\r\n"  // 陈;小明
    "FN:\xE9\x99\x88\xE5\xB0\x8F\xE6\x98\x8E\r\n"
    "ORG:\xE5\xB9\xB3\xE5\xAE\x89\xE4\xBF\x9D\xE9\x99\xA9;\r\n"  // 平安保险
    "TITLE:\xE7\xBB\x8F\xE7\x90\x86\r\n"                         // 经理
    "item1.TEL;type=pref:+86 138 0013 8001\r\n"
    "TEL;type=CELL;type=VOICE:+86 139-0013-9001\r\n"
    // ;;南山区科技园\n科苑路8号;深圳;广东省;518057;中国
    "item2.ADR;type=HOME;type=pref:;;\xE5\x8D\x97\xE5\xB1\xB1\xE5\x8C\xBA\xE7\xA7\x91\xE6\x8A\x80\xE5\x9B\xAD\\n"
    "\xE7\xA7\x91\xE8\x8B\x91\xE8\xB7\xAF"
    "8\xE5\x8F\xB7;\xE6\xB7\xB1\xE5\x9C\xB3;\r\n"
    " \xE5\xB9\xBF\xE4\xB8\x9C\xE7\x9C\x81;518057;\xE4\xB8\xAD\xE5\x9B\xBD\r\n"
    "item2.X-ABADR:cn\r\n"
    // 第一次在展会上认识\, 对保健品很感兴趣\n家里有两个孩子\; 喜欢喝茶和爬山\, 周末一般有空
    "NOTE:\xE7\xAC\xAC\xE4\xB8\x80\xE6\xAC\xA1\xE5\x9C\xA8\xE5\xB1\x95\xE4\xBC\x9A\xE4\xB8\x8A\xE8\xAE\xA4\xE8\xAF\x86"
    "\\, \xE5\xAF\xB9\xE4\xBF\x9D\xE5\x81\xA5\xE5\x93\x81\xE5\xBE\x88\r\n"
    " \xE6\x84\x9F\xE5\x85\xB4\xE8\xB6\xA3\\n\xE5\xAE\xB6\xE9\x87\x8C\xE6\x9C\x89\xE4\xB8\xA4\xE4\xB8\xAA\xE5\xAD\xA9"
    "\xE5\xAD\x90\\; \xE5\x96\x9C\xE6\xAC\xA2\xE5\x96\x9D\xE8\x8C\xB6\xE5\x92\x8C\xE7\x88\r\n"
    " \xAC\xE5\xB1\xB1\\, \xE5\x91\xA8\xE6\x9C\xAB\xE4\xB8\x80\xE8\x88\xAC\xE6\x9C\x89\xE7\xA9\xBA\r\n"
    "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-15\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkK\r\n"
    " DA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/2wBDAQMDAwQDBAgEBAgQCwkLEBAQEBAQEBAQ\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N:Smith;John;;;\r\n"
    "FN:John Smith\r\n"
    "TEL;type=CELL:(415) 555-0100\r\n"
    "ADR;type=WORK:;Suite 5;1 Market St;San Francisco;CA;94105;USA\r\n"
    "END:VCARD\r\n";

// Version 4.0, with line feeds only: telephone numbers as tel: addresses, a quoted parameter
// holding a colon, a birthday without a year, escapes in a note.
const std::string kVersion4 =
    "BEGIN:VCARD\n"
    "VERSION:4.0\n"
    "FN:\xE6\xAC\xA7\xE9\x98\xB3\xE5\xA8\x9C\xE5\xA8\x9C\n"      // 欧阳娜娜
    "N:\xE6\xAC\xA7\xE9\x98\xB3;\xE5\xA8\x9C\xE5\xA8\x9C;;;\n"  // 欧阳;娜娜
    "TEL;VALUE=uri;TYPE=\"cell,voice\";PREF=1:tel:+86-139-0013-9002\n"
    "TEL;VALUE=uri;TYPE=home:tel:010-6552-1234\n"
    // LABEL="地址: 北京" ;;建国路 88 号;朝阳区;北京市;100022;
    "ADR;TYPE=home;LABEL=\"\xE5\x9C\xB0\xE5\x9D\x80: \xE5\x8C\x97\xE4\xBA\xAC\":;;"
    "\xE5\xBB\xBA\xE5\x9B\xBD\xE8\xB7\xAF 88 \xE5\x8F\xB7;\xE6\x9C\x9D\xE9\x98\xB3\xE5\x8C\xBA;"
    "\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82;100022;\n"
    "BDAY:--0118\n"
    // VIP\\客户\; 喜欢旅游\, 2023
    "NOTE:VIP\\\\\xE5\xAE\xA2\xE6\x88\xB7\\; \xE5\x96\x9C\xE6\xAC\xA2\xE6\x97\x85\xE6\xB8\xB8\\, 2023\n"
    "END:VCARD\n";

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<exchange::Person> people;
  int damaged = 0;
  int incomplete = 0;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class VCardReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(VCardReading, GivesThePeopleOfTheFile) {
  const exchange::VCards read = exchange::ParseVCards(GetParam().bytes);
  EXPECT_EQ(Show(read.people), Show(GetParam().people));
  EXPECT_EQ(read.damaged, GetParam().damaged);
  EXPECT_EQ(read.incomplete, GetParam().incomplete);
}

INSTANTIATE_TEST_SUITE_P(
    Phones, VCardReading,
    ::testing::Values(
        ReadCase{"Android", kAndroid,
                 {P({{u8"姓名", u8"张三"},
                     {u8"电话", u8"138-0013-8000 075588886666"},
                     {u8"住址", u8"广东省深圳市科技路1号 518000"},
                     {u8"备注", u8"老客户\r\n喜欢喝茶, 周末有空"},
                     {u8"出生日期", u8"1990-05-01"}}),
                  P({{u8"姓名", u8"李四"}, {u8"电话", u8"13900139000"}, {u8"出生日期", u8"1985-12-03"}}),
                  // "五 王": the phone wrote the name in Western order; N says which is the family name.
                  P({{u8"姓名", u8"王五"}, {u8"电话", u8"+8613700137000"}}),
                  P({{u8"电话", u8"10086"}})}},
        ReadCase{"iPhone", kIPhone,
                 {P({{u8"姓名", u8"陈小明"},
                     {u8"电话", u8"+8613800138001 +86139-0013-9001"},
                     {u8"住址", u8"广东省深圳南山区科技园\n科苑路8号 518057"},
                     {u8"职业", u8"经理"},
                     {u8"出生日期", u8"--03-15"},
                     {u8"备注", u8"第一次在展会上认识, 对保健品很感兴趣\n家里有两个孩子; 喜欢喝茶和爬山, 周末一般有空"}},
                    {{u8"单位", u8"平安保险"}}),
                  P({{u8"姓名", u8"John Smith"},
                     {u8"电话", u8"(415)555-0100"},
                     {u8"住址", u8"1 Market St, Suite 5, San Francisco, CA, 94105, USA"}})}},
        ReadCase{"Version4", kVersion4,
                 {P({{u8"姓名", u8"欧阳娜娜"},
                     {u8"电话", u8"+86-139-0013-9002 010-6552-1234"},
                     {u8"住址", u8"北京市朝阳区建国路 88 号 100022"},
                     {u8"出生日期", u8"--01-18"},
                     {u8"备注", u8"VIP\\客户; 喜欢旅游, 2023"}})}},
        // Older Chinese phones wrote GBK without saying so; FN alone gives the name.
        ReadCase{"GbkWithoutCharset",
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:\xD5\xD4\xC1\xF9\r\nNOTE:\xB8\xA3\xCC\xEF\xC7\xF8\r\nEND:VCARD\r\n",
                 {P({{u8"姓名", u8"赵六"}, {u8"备注", u8"福田区"}})}},
        // 2.1 knows no \n escape: a backslash stays. A byte-order mark is no part of the first line.
        ReadCase{"Version21Escapes",
                 "\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\\;B\r\nNOTE:C:\\new\r\nEND:VCARD\r\n",
                 {P({{u8"姓名", u8"A;B"}, {u8"备注", u8"C:\\new"}})}},
        // A municipality is region and city at once: 北京 once, not twice.
        ReadCase{"Municipality",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE5\xAD\x99\xE4\xB8\xBD\r\n"
                 "ADR;type=HOME:;;\xE6\x9C\x9D\xE9\x98\xB3\xE8\xB7\xAF" "8\xE5\x8F\xB7;\xE5\x8C\x97\xE4\xBA\xAC;"
                 "\xE5\x8C\x97\xE4\xBA\xAC;100020;\xE4\xB8\xAD\xE5\x9B\xBD\r\nEND:VCARD\r\n",
                 {P({{u8"姓名", u8"孙丽"}, {u8"住址", u8"北京朝阳路8号 100020"}})}},
        // A card inside a card (2.1's AGENT) is not a contact of its own; text outside cards is ignored.
        ReadCase{"NestedAndStray",
                 "junk\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Boss\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Assistant\r\n"
                 "END:VCARD\r\nTEL:123\r\nEND:VCARD\r\nFN:Nobody\r\n",
                 {P({{u8"姓名", u8"Boss"}, {u8"电话", u8"123"}})},
                 2}),
    [](const auto& test) { return std::string(test.param.what); });

// Files that went wrong somewhere: every card that can be read is, and what went wrong is counted.
INSTANTIATE_TEST_SUITE_P(
    Damaged, VCardReading,
    ::testing::Values(
        // The first card never ends: the next one (3.0, so no AGENT's) ends it.
        ReadCase{"NoEnd",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nTEL:111\r\n"
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:C\r\nEND:VCARD\r\n",
                 {P({{u8"姓名", u8"A"}, {u8"电话", u8"111"}}), P({{u8"姓名", u8"B"}}), P({{u8"姓名", u8"C"}})},
                 0, 1},
        // A 2.1 card after the unended one is a card of its own unless an AGENT comes before it.
        ReadCase{"NoEndVersion21",
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\n"
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:B\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Agent\r\n"
                 "END:VCARD\r\nEND:VCARD\r\n",
                 {P({{u8"姓名", u8"A"}}), P({{u8"姓名", u8"B"}})},
                 0, 1},
        // The file stops in the middle of a card: what it had is kept.
        ReadCase{"CutMidCard",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nTEL:139000\r\nNOTE:half a no",
                 {P({{u8"姓名", u8"A"}}), P({{u8"姓名", u8"B"}, {u8"电话", u8"139000"}, {u8"备注", u8"half a no"}})},
                 0, 1},
        // Bytes of something else around a card, and a line in it that is no property.
        ReadCase{"RandomBytesAroundACard",
                 std::string("\x8F\x02\xFF\xD8garbage\r\n\x01\x02\x03\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\n"
                             "\xC3\x28\x00\x9F\r\nEND:VCARD\r\n\xFE\xED\xFA\xCE", 71),
                 {P({{u8"姓名", u8"A"}})},
                 3, 0},
        // A quoted parameter holding colons and quotes; \" and \: as some exporters write them.
        ReadCase{"QuotedParametersAndOddEscapes",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\n"
                 "ADR;TYPE=WORK;LABEL=\"Room 5: 3F, Tower: A\":;;1 Main St;Springfield;IL;62701;USA\r\n"
                 "NOTE:He said \\\"hi\\\" at 10\\:30\r\nEND:VCARD\r\n",
                 {P({{u8"姓名", u8"A"},
                     {u8"住址", u8"1 Main St, Springfield, IL, 62701, USA"},
                     {u8"备注", u8"He said \"hi\" at 10:30"}})}},
        // Values without a field of their own travel with their labels; the program's own
        // properties give the introducer and the senior leader back.
        ReadCase{"ValuesWithoutAField",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE6\x9D\x8E \xE5\x9B\x9B\r\nN:\xE6\x9D\x8E;\xE5\x9B\x9B;;;\r\n"
                 "TEL:sip:li@example.cn\r\nEMAIL;TYPE=INTERNET:li@example.cn\r\nX-WECHAT:lisi88\r\nX-QQ:10001\r\n"
                 "URL:https\\://example.cn\r\nORG:\xE5\xB9\xB3\xE5\xAE\x89;\xE9\x94\x80\xE5\x94\xAE\xE9\x83\xA8\r\n"
                 "X-RIVAVARU-INTRODUCER:\xE7\x8E\x8B\xE4\xBA\x94\r\nX-RIVAVARU-LEADER:\xE8\xB5\xB5\xE5\x85\xAD\r\n"
                 "END:VCARD\r\n",
                 {P({{u8"姓名", u8"李 四"}, {u8"电话", u8"sip:li@example.cn"}, {u8"介绍人", u8"王五"}, {u8"高级主任", u8"赵六"}},
                    {{u8"邮箱", u8"li@example.cn"}, {u8"微信", u8"lisi88"}, {u8"QQ", u8"10001"},
                     {u8"网址", u8"https://example.cn"}, {u8"单位", u8"平安 销售部"}})}}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(VCardFile, ReadFromDiskAndNamedInErrors) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"通讯录.vcf"));
  testsupport::WriteBytes(path, kVersion4);
  EXPECT_EQ(exchange::ReadVCardFile(path).people.size(), 1U);

  const std::string other = dir.File(Gb(u8"照片.jpg"));
  testsupport::WriteBytes(other, "\xFF\xD8\xFF\xE0 not a card");
  try {
    exchange::ReadVCardFile(other);
    FAIL() << "a file without cards is refused";
  } catch (const platform::Error& e) {
    EXPECT_NE(e.Message().find(other), std::string::npos);
    EXPECT_EQ(e.Cause(), platform::ErrorCause::BadContent);
  }
  try {
    exchange::ReadVCardFile(dir.File("missing.vcf"));
    FAIL() << "a missing file is an error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Cause(), platform::ErrorCause::NotFound);
    EXPECT_NE(e.Message().find("missing.vcf"), std::string::npos);
  }
}

// ---- writing --------------------------------------------------------------------------------

class VCardWriting : public ::testing::Test {
 protected:
  VCardWriting() { data::CreateContactStore(store_); }
  data::RecordStore store_;
};

TEST_F(VCardWriting, WritesVersion3WithEscapesAndAPhoneLineForEachNumber) {
  exchangetest::Fill(store_, {P({{u8"姓名", u8"欧阳娜娜"},
                                 {u8"电话", u8"13900139002 010-65521234"},
                                 {u8"住址", u8"北京市朝阳区建国路88号"},
                                 {u8"出生日期", u8"1990-01-18"},
                                 {u8"职业", u8"教师"},
                                 {u8"备注", u8"VIP客户; 喜欢旅游\r\n周末有空, 可以约"},
                                 {u8"介绍人", u8"王五"},
                                 {u8"高级主任", u8"赵六"}}),
                              P({{u8"姓名", u8"John Smith"}, {u8"电话", u8"138 0013 8000"}})});
  // The store holds John Smith first; the cards follow the rows asked for.
  EXPECT_EQ(exchange::VCardBytes(store_, {1, 0}),
            exchange::Utf8FromGb(Gb(u8"BEGIN:VCARD\r\nVERSION:3.0\r\n"
                                    u8"FN:欧阳娜娜\r\nN:欧阳;娜娜;;;\r\n"
                                    u8"TEL;TYPE=CELL:13900139002\r\nTEL;TYPE=VOICE:010-65521234\r\n"
                                    u8"ADR;TYPE=HOME:;;北京市朝阳区建国路88号;;;;\r\n"
                                    u8"BDAY:1990-01-18\r\n"
                                    u8"TITLE:教师\r\n"
                                    u8"X-RIVAVARU-INTRODUCER:王五\r\n"
                                    u8"X-RIVAVARU-LEADER:赵六\r\n"
                                    u8"NOTE:VIP客户\\; 喜欢旅游\\n周末有空\\, 可以约\r\n"
                                    u8"END:VCARD\r\n")) +
                "BEGIN:VCARD\r\nVERSION:3.0\r\n"
                "FN:John Smith\r\nN:Smith;John;;;\r\n"
                "TEL;TYPE=CELL:138 0013 8000\r\n"
                "END:VCARD\r\n");
}

TEST_F(VCardWriting, LongLinesAreFoldedBetweenCharactersAndReadBack) {
  std::u8string remarks;
  for (int i = 0; i < 40; ++i) remarks += u8"跟进记录a";
  exchangetest::Fill(store_, {P({{u8"姓名", u8"张三"}, {u8"备注", remarks}})});
  const std::string bytes = exchange::VCardBytes(store_, {0});
  size_t lines = 0;
  for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
    const std::string line = bytes.substr(start, end - start);
    EXPECT_LE(line.size(), 75U) << line;
    EXPECT_TRUE(exchange::IsValidUtf8(line)) << "folded inside a character: " << testsupport::Hex(line);
  }
  EXPECT_GT(lines, 10U);
  EXPECT_EQ(Show(exchange::ParseVCards(bytes).people), Show({P({{u8"姓名", u8"张三"}, {u8"备注", remarks}})}));
}

struct NameCase {
  std::u8string_view name;
  std::u8string_view n;  // the N line written
};

TEST_F(VCardWriting, ChineseNamesAreSplitAfterTheirFamilyName) {
  const std::vector<NameCase> cases = {
      {u8"张三", u8"N:张;三;;;"},
      {u8"欧阳娜娜", u8"N:欧阳;娜娜;;;"},
      {u8"诸葛亮", u8"N:诸葛;亮;;;"},
      {u8"欧阳", u8"N:欧;阳;;;"},  // two characters: a family name and a given name
      {u8"王", u8"N:王;;;;"},
      {u8"𠀀三", u8"N:𠀀;三;;;"},  // a character beyond the first plane is one character
      {u8"Mary Ann Lee", u8"N:Lee;Mary Ann;;;"},
      {u8"Cher", u8"N:;Cher;;;"},
  };
  for (const NameCase& c : cases) {
    data::RecordStore store;
    data::CreateContactStore(store);
    exchangetest::Fill(store, {P({{u8"姓名", c.name}})});
    const std::string bytes = exchange::VCardBytes(store, {0});
    EXPECT_NE(bytes.find(exchange::Utf8FromGb(Gb(c.n)) + "\r\n"), std::string::npos)
        << exchange::Utf8FromGb(Gb(c.name));
    // Whatever the split, the name comes back as it was.
    EXPECT_EQ(Show(exchange::ParseVCards(bytes).people), Show({P({{u8"姓名", c.name}})}));
  }
}

TEST(VCardRoundTrip, PhonesCardsThroughTheStoreAndBackGiveTheSameRecords) {
  testsupport::TempDir dir;
  data::RecordStore first, second;
  data::CreateContactStore(first);
  data::CreateContactStore(second);
  const exchange::ImportSummary read =
      exchange::ImportPeople(first, exchange::ParseVCards(kAndroid + kIPhone + kVersion4).people);
  EXPECT_EQ(read.added, 6);
  EXPECT_EQ(read.skipped, 1);

  const std::string path = dir.File(Gb(u8"导出.vcf"));
  exchange::WriteVCardFile(path, first, exchange::AllRows(first).rows);
  const exchange::ImportSummary back = exchange::ImportPeople(second, exchange::ReadVCardFile(path).people);
  EXPECT_EQ(back.added, 6);
  EXPECT_EQ(back.cut + back.badDates + back.yearless + back.skipped, 0);
  EXPECT_EQ(Show(exchangetest::Records(second)), Show(exchangetest::Records(first)));
}

// The program's own cards go back into the records they came from: nothing added, nothing changed.
TEST(VCardRoundTrip, ExportedCardsImportIntoACopyOfTheStoreWithoutAChange) {
  const std::vector<std::vector<exchange::Person>> stores = {
      // Namesakes told apart by their introducers; a name written with a space.
      {P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}, {u8"电话", u8"13800138000"}}),
       P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"赵六"}, {u8"电话", u8"13900139000"}}),
       P({{u8"姓名", u8"李 四"}, {u8"高级主任", u8"孙七"}})},
      // Every field a card carries, numbers written with spaces and dashes, remarks over lines.
      {P({{u8"姓名", u8"欧阳娜娜"}, {u8"电话", u8"138 0013 8000 010-65521234"}, {u8"住址", u8"北京市朝阳区建国路88号"},
          {u8"出生日期", u8"1990-01-18"}, {u8"职业", u8"教师"}, {u8"介绍人", u8"王五"},
          {u8"备注", u8"VIP客户; 喜欢旅游\r\n邮箱: nana@example.cn"}}),
       P({{u8"姓名", u8"John Smith"}, {u8"住址", u8"1 Market St, San Francisco"}, {u8"电话", u8"+1 415 555 0100"}})},
  };
  for (const std::vector<exchange::Person>& records : stores) {
    data::RecordStore store, copy;
    data::CreateContactStore(store);
    exchangetest::Fill(store, records);
    data::CreateContactStore(copy);
    exchangetest::Fill(copy, records);
    const std::string bytes = exchange::VCardBytes(store, exchange::AllRows(store).rows);
    const exchange::ImportSummary back = exchange::ImportPeople(copy, exchange::ParseVCards(bytes).people);
    EXPECT_EQ(back.upToDate, static_cast<int>(records.size())) << bytes;
    EXPECT_EQ(back.Changed() + back.notes, 0) << bytes;
    EXPECT_EQ(Show(exchangetest::Records(copy)), Show(exchangetest::Records(store)));
  }
}

}  // namespace
