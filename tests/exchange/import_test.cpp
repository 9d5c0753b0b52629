// People joining the record store: who is updated and who is added, what is cut and what is left
// out, and what the user is told.

#include <gtest/gtest.h>

#include "contactschema.h"
#include "exchangetest.h"
#include "people.h"
#include "testsupport.h"

using exchangetest::P;
using exchangetest::Show;
using testsupport::Gb;

namespace {

// Each test gets a fresh contact store. Text reads one cell as the store's own text, so tests
// compare it with Gb of a UTF-8 literal. The named field must be in the schema, because
// FindField's result is dereferenced without a check.
class Import : public ::testing::Test {
 protected:
  Import() { data::CreateContactStore(store_); }
  exchange::ImportSummary Run(const std::vector<exchange::Person>& people) {
    return exchange::ImportPeople(store_, people);
  }
  std::string Text(int row, std::u8string_view field) {
    return store_.TextAt(static_cast<size_t>(row), *store_.FindField(Gb(field)));
  }
  data::RecordStore store_;
};

// Counts as text, so a failure shows them all.
std::string Counts(const exchange::ImportSummary& s) {
  // Puts every counter in one string so a failing EXPECT_EQ shows all of them at once. namesakes
  // and the two card counters are not part of it; the tests that need them read those fields
  // directly.
  return "added " + std::to_string(s.added) + ", enriched " + std::to_string(s.enriched) + ", up to date " +
         std::to_string(s.upToDate) + ", notes " + std::to_string(s.notes) + ", skipped " + std::to_string(s.skipped) +
         ", cut " + std::to_string(s.cut) + ", bad dates " + std::to_string(s.badDates) + ", yearless " +
         std::to_string(s.yearless);
}

// People handed over one at a time, each into the same place, as a sheet's rows are.
class OneAtATime : public exchange::PeopleSource {
 public:
  // At copies the requested person into the single member current_ and returns a reference to it.
  // Every returned reference therefore points at the same object, and the next call overwrites it.
  // An import that held on to one person while reading the next would see the wrong values.
  explicit OneAtATime(std::vector<exchange::Person> people) : people_(std::move(people)) {}
  size_t Count() const override { return people_.size(); }
  const exchange::Person& At(size_t index) const override {
    current_ = people_[index];
    return current_;
  }

 private:
  std::vector<exchange::Person> people_;
  // Mutable because the const At must write it.
  mutable exchange::Person current_;
};

// Trace: 张三, the first 王五 and the namesake 张三 with introducer 王五 are added (3). 张三 佛山 differs from
// 广州, so it leaves a note. The next 张三 finds both 佛山 (already in that note) and its phone in
// place, so it is up to date. 李四 东莞 differs from 深圳, giving the second note. Of the two 王五 with a
// phone, the first enriches and the second is up to date.
TEST_F(Import, PeopleOneAtATimeCountAsTheyImportWhenTheyShareKeys) {
  exchangetest::Fill(store_, {P({{u8"姓名", u8"李四"}, {u8"住址", u8"深圳"}})});
  const std::vector<exchange::Person> people = {
      P({{u8"姓名", u8"张三"}, {u8"住址", u8"广州"}, {u8"电话", u8"13800138000"}}),
      P({{u8"姓名", u8"王五"}}),
      P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}}),                         // a namesake: a person of their own
      P({{u8"姓名", u8"张三"}, {u8"住址", u8"佛山"}}),                           // differs from the first: a note
      P({{u8"姓名", u8"张三"}, {u8"住址", u8"佛山"}, {u8"电话", u8"13800138000"}}),  // holds it all now
      P({{u8"姓名", u8"李四"}, {u8"住址", u8"东莞"}}),                           // the store's own
      P({{u8"姓名", u8"王五"}, {u8"电话", u8"13900139000"}}),
      P({{u8"姓名", u8"王五"}, {u8"电话", u8"13900139000"}}),
  };
  const std::string expected = "added 3, enriched 3, up to date 2, notes 2, skipped 0, cut 0, bad dates 0, yearless 0";
  // Neither count may change the store; otherwise the real import on the next line would give
  // different numbers.
  EXPECT_EQ(Counts(exchange::CountImport(store_, OneAtATime(people))), expected);
  EXPECT_EQ(Counts(exchange::CountImport(store_, people)), expected);
  EXPECT_EQ(Counts(exchange::ImportPeople(store_, OneAtATime(people))), expected);
  // The second 张三 met the first one's record, made again from the first person.
  const auto row = store_.FindRecord(data::kFieldName + ";" + data::kFieldIntroducer, {Gb(u8"张三"), ""});
  ASSERT_TRUE(row);
  EXPECT_EQ(Text(static_cast<int>(*row), u8"住址"), Gb(u8"广州"));
  EXPECT_EQ(Text(static_cast<int>(*row), u8"备注"), Gb(u8"导入 住址: 佛山"));
}

// Added 2: the 张三 without introducer and the first 赵六. Enriched 3: 张三/王五 with a second number, the
// trimmed 李四 with 深圳, and 赵六 with 广州. Skipped 2: the two people with no name or a blank name.
TEST_F(Import, SameNameAndIntroducerIsEnrichedAnythingElseIsAdded) {
  exchangetest::Fill(store_, {P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}, {u8"电话", u8"13800138000"}, {u8"备注", u8"老客户"}}),
                              P({{u8"姓名", u8"李四"}, {u8"电话", u8"13800138002"}})});
  const std::vector<exchange::Person> people = {
      P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}, {u8"电话", u8"13900139000"}}),  // a number added; remarks stay
      P({{u8"姓名", u8"张三"}, {u8"电话", u8"13900139003"}}),                   // another 张三, without introducer
      P({{u8"姓名", u8" 李四 "}, {u8"住址", u8"深圳"}, {u8"电话", u8""}}),          // trimmed; a blank clears nothing
      P({{u8"姓名", u8"赵六"}, {u8"电话", u8"13900139004"}}),
      P({{u8"姓名", u8"赵六"}, {u8"住址", u8"广州"}}),  // finds the 赵六 this import added
      P({{u8"电话", u8"10086"}}),
      P({{u8"姓名", u8"  "}, {u8"电话", u8"10010"}}),
  };
  // Counted before Run, so both start from the same store.
  const exchange::ImportSummary counted = exchange::CountImport(store_, people);
  const exchange::ImportSummary summary = Run(people);
  EXPECT_EQ(Counts(summary), "added 2, enriched 3, up to date 0, notes 0, skipped 2, cut 0, bad dates 0, yearless 0");
  EXPECT_EQ(Counts(counted), Counts(summary)) << "the count beforehand tells the same";
  // The expected list is in the store's row order, not the order filled or imported: 李四 comes
  // before 张三. A new number is appended after a space.
  EXPECT_EQ(Show(exchangetest::Records(store_)),
            Show({P({{u8"姓名", u8"李四"}, {u8"电话", u8"13800138002"}, {u8"住址", u8"深圳"}}),
                  P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}, {u8"电话", u8"13800138000 13900139000"},
                     {u8"备注", u8"老客户"}}),
                  P({{u8"姓名", u8"张三"}, {u8"电话", u8"13900139003"}}),
                  P({{u8"姓名", u8"赵六"}, {u8"电话", u8"13900139004"}, {u8"住址", u8"广州"}})}));
  // The test expects the import to leave the cursor at RecNo 1.
  EXPECT_EQ(store_.RecNo(), 1) << "the first record is current";
  EXPECT_EQ(exchange::SummaryText(summary),
            Gb(u8"导入完成: 新增 2 人 (其中 1 人与已有的人同名, 介绍人不同), 补充 3 人; 2 个联系人没有姓名, 已跳过"));

  // The same file again changes nothing.
  const auto before = exchangetest::Records(store_);
  // The five named people are now all up to date, and the two nameless ones are skipped again.
  EXPECT_EQ(Counts(Run(people)), "added 0, enriched 0, up to date 5, notes 0, skipped 2, cut 0, bad dates 0, yearless 0");
  EXPECT_EQ(Show(exchangetest::Records(store_)), Show(before));
}

// One stored record (or none) and one person coming in: what the record becomes.
struct JoinCase {
  const char* what;
  std::vector<exchange::Person> stored;
  exchange::Person incoming;
  exchange::Person expected;
  // Four numbers separated by spaces, in the order added, enriched, upToDate, notes.
  std::string counts;  // added, enriched, up to date, notes
};

TEST_F(Import, AddsToARecordAndNeverOverwritesIt) {
  // Four 11-digit numbers and three spaces make 47 bytes. Adding " 13900006666" would make 59, so
  // the new number has to go into remarks.
  const std::u8string fourNumbers = u8"13800138000 13800138001 13800138002 13800138003";  // 47 of 50 bytes
  // In "an equal value", trimming and date parsing make " 深圳 " and 3/21/1980 equal to the stored
  // values. In "a new person", a stored 张三 without an introducer does not match 张三 with 王五, so
  // that person is added, and 0086 755 8888 6666 is stored normalized as 075588886666.
  const std::vector<JoinCase> cases = {
      {"an empty field takes the value", {P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000"}})},
       P({{u8"姓名", u8"张三"}, {u8"住址", u8"深圳"}}),
       P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000"}, {u8"住址", u8"深圳"}}), "0 1 0 0"},
      {"an equal value adds nothing", {P({{u8"姓名", u8"张三"}, {u8"住址", u8"深圳"}, {u8"出生日期", u8"1980-03-21"}})},
       P({{u8"姓名", u8"张三"}, {u8"住址", u8" 深圳 "}, {u8"出生日期", u8"3/21/1980"}}),
       P({{u8"姓名", u8"张三"}, {u8"住址", u8"深圳"}, {u8"出生日期", u8"1980-03-21"}}), "0 0 1 0"},
      {"a differing text stays, the new one goes into remarks", {P({{u8"姓名", u8"张三"}, {u8"住址", u8"深圳"}, {u8"备注", u8"老客户"}})},
       P({{u8"姓名", u8"张三"}, {u8"住址", u8"北京市朝阳区"}, {u8"出生日期", u8"1980/3/21"}}),
       P({{u8"姓名", u8"张三"}, {u8"住址", u8"深圳"}, {u8"出生日期", u8"1980-03-21"},
          {u8"备注", u8"老客户\r\n导入 住址: 北京市朝阳区"}}), "0 1 0 1"},
      {"a differing date stays", {P({{u8"姓名", u8"张三"}, {u8"出生日期", u8"1980-01-01"}})},
       P({{u8"姓名", u8"张三"}, {u8"出生日期", u8"1980/3/21"}}),
       P({{u8"姓名", u8"张三"}, {u8"出生日期", u8"1980-01-01"}, {u8"备注", u8"导入 出生日期: 1980-03-21"}}), "0 1 0 1"},
      {"a memo gets the text on a line of its own", {P({{u8"姓名", u8"张三"}, {u8"反馈", u8"很满意"}})},
       P({{u8"姓名", u8"张三"}, {u8"反馈", u8"想再买\n一套"}}),
       P({{u8"姓名", u8"张三"}, {u8"反馈", u8"很满意\r\n想再买\r\n一套"}}), "0 1 0 0"},
      {"a memo holding the text already", {P({{u8"姓名", u8"张三"}, {u8"跟进记录", u8"3月回访\r\n喜欢喝茶\r\n4月回访"}})},
       P({{u8"姓名", u8"张三"}, {u8"跟进记录", u8"喜欢喝茶"}}),
       P({{u8"姓名", u8"张三"}, {u8"跟进记录", u8"3月回访\r\n喜欢喝茶\r\n4月回访"}}), "0 0 1 0"},
      {"a new number is added, written as people type it", {P({{u8"姓名", u8"张三"}, {u8"电话", u8"138 0013 8000"}})},
       P({{u8"姓名", u8"张三"}, {u8"电话", u8"+86 139-0000-6666"}}),
       P({{u8"姓名", u8"张三"}, {u8"电话", u8"138 0013 8000 13900006666"}}), "0 1 0 0"},
      {"a number there already, however written", {P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000 010-65521234"}})},
       P({{u8"姓名", u8"张三"}, {u8"电话", u8"+86 138 0013 8000 / +86 10 6552 1234"}}),
       P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000 010-65521234"}}), "0 0 1 0"},
      {"a number that does not fit goes into remarks", {P({{u8"姓名", u8"张三"}, {u8"电话", fourNumbers}})},
       P({{u8"姓名", u8"张三"}, {u8"电话", u8"13900006666"}}),
       P({{u8"姓名", u8"张三"}, {u8"电话", fourNumbers}, {u8"备注", u8"电话: 13900006666"}}), "0 1 0 1"},
      {"what cannot be dialled goes into remarks", {P({{u8"姓名", u8"张三"}})},
       P({{u8"姓名", u8"张三"}, {u8"电话", u8"sip:zs@example.cn 13900006666"}}),
       P({{u8"姓名", u8"张三"}, {u8"电话", u8"13900006666"}, {u8"备注", u8"电话: sip:zs@example.cn"}}), "0 1 0 1"},
      {"values without a field go into remarks labelled", {P({{u8"姓名", u8"张三"}, {u8"备注", u8"邮箱: zs@example.cn"}})},
       P({{u8"姓名", u8"张三"}}, {{u8"邮箱", u8"zs@example.cn"}, {u8"微信", u8"zhangsan"}, {u8"单位", u8"平安"}}),
       P({{u8"姓名", u8"张三"}, {u8"备注", u8"邮箱: zs@example.cn\r\n微信: zhangsan\r\n单位: 平安"}}), "0 1 0 2"},
      {"a new person keeps them too", {P({{u8"姓名", u8"张三"}})},
       P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}, {u8"电话", u8"0086 755 8888 6666"}}, {{u8"网址", u8"https://zs.cn"}}),
       P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}, {u8"电话", u8"075588886666"}, {u8"备注", u8"网址: https://zs.cn"}}),
       "1 0 0 1"},
  };
  // Each case gets its own store so earlier cases cannot change later ones. The case's expected
  // record is compared with the store's last row.
  for (const JoinCase& c : cases) {
    data::RecordStore store;
    data::CreateContactStore(store);
    exchangetest::Fill(store, c.stored);
    // Counted on the untouched store, then imported, from one single-person list each time.
    const exchange::ImportSummary counted = exchange::CountImport(store, {c.incoming});
    const exchange::ImportSummary done = exchange::ImportPeople(store, {c.incoming});
    const auto counts = [](const exchange::ImportSummary& s) {
      return std::to_string(s.added) + " " + std::to_string(s.enriched) + " " + std::to_string(s.upToDate) + " " +
             std::to_string(s.notes);
    };
    EXPECT_EQ(counts(done), c.counts) << c.what;
    EXPECT_EQ(counts(counted), c.counts) << c.what << ": the count beforehand";
    const auto records = exchangetest::Records(store);
    ASSERT_FALSE(records.empty()) << c.what;
    EXPECT_EQ(Show({records.back()}), Show({c.expected})) << c.what;
    // A second time, nothing more: the import can be repeated.
    EXPECT_EQ(counts(exchange::ImportPeople(store, {c.incoming})), "0 0 1 0") << c.what << ", again";
    EXPECT_EQ(Show(exchangetest::Records(store)), Show(records)) << c.what << ", again";
  }
}

TEST_F(Import, ARecordThatGetsNothingIsNotTouched) {
  // Posting a record the import leaves as it is would still count as a change of it.
  exchangetest::Fill(store_, {P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000"}})});
  // Version is the store's change counter. 138-0013-8000 normalizes to the stored number, so
  // nothing may be posted and the counter must not move.
  const uint64_t version = store_.Version();
  Run({P({{u8"姓名", u8"张三"}, {u8"电话", u8"138-0013-8000"}})});
  EXPECT_EQ(store_.Version(), version);
}

// Notes 4: the cut name, the cut address, 13500135000 (five numbers take 59 bytes, four take 47),
// and 李四's single overlong number. Cut 2: only the name and the address, because numbers are
// dropped whole rather than shortened.
TEST_F(Import, LongValuesAreCutAtACharacterBoundaryAndKeptWholeInRemarks) {
  // 姓名 holds 30 bytes: "a" and fifteen Chinese characters are 31, the cut keeps fourteen.
  std::u8string name = u8"a";
  for (int i = 0; i < 15; ++i) name += u8"张";
  const std::u8string phones = u8"13800138000 13900139000 13700137000 13600136000 13500135000";
  // 住址 holds 50 bytes: 49 letters and é, four bytes in GB18030.
  const std::u8string address = std::u8string(49, u8'x') + u8"é";
  const std::vector<exchange::Person> people = {
      P({{u8"姓名", name}, {u8"电话", phones}, {u8"住址", address}}),
      P({{u8"姓名", u8"李四"}, {u8"电话", u8"0755-1234567890123456789012345678901234567890123456789"}})};
  EXPECT_EQ(Counts(Run(people)), "added 2, enriched 0, up to date 0, notes 4, skipped 0, cut 2, bad dates 0, yearless 0");
  // substr(0, 29) keeps "a" and fourteen 张. A 30-byte cut would split the fifteenth character.
  EXPECT_EQ(Text(0, u8"姓名"), Gb(name).substr(0, 29));
  EXPECT_EQ(Text(0, u8"电话"), "13800138000 13900139000 13700137000 13600136000") << "whole numbers only";
  // é's four bytes would take the address to 53, so only the 49 letters remain.
  EXPECT_EQ(Text(0, u8"住址"), std::string(49, 'x'));
  EXPECT_EQ(Text(0, u8"备注"), Gb(u8"导入 姓名: " + name + u8"\r\n导入 住址: " + address + u8"\r\n电话: 13500135000"));
  EXPECT_EQ(Text(1, u8"电话"), "") << "a number is never cut";
  EXPECT_EQ(Text(1, u8"备注"), Gb(u8"电话: 07551234567890123456789012345678901234567890123456789"));
  // On the second run both people are up to date, but the two values are still too long for their
  // fields and are counted as cut again.
  EXPECT_EQ(exchange::SummaryText(Run(people)),
            Gb(u8"导入完成: 新增 0 人, 补充 0 人, 2 人已是最新; 2 个值过长已截断, 完整的值记入备注"));
  // Re-importing adds no duplicates.
  EXPECT_EQ(store_.RecordCount(), 2);
}

// Each person gets a distinct one-letter introducer ('a' + i), so none matches another or the
// stored 旧, and all 15 are added. Bad dates 4: 1990-02-30, 生日不详, 0501, and 不详 on the last person.
// Yearless 2: --0501 and 5月1日. Notes 6: those six. The Outlook "no date" forms leave the field
// empty without a note.
TEST_F(Import, DatesInTheFormsOtherProgramsWriteAndThoseThatDoNotRead) {
  exchangetest::Fill(store_, {P({{u8"姓名", u8"旧"}, {u8"出生日期", u8"1970-01-01"}})});
  struct Case {
    std::u8string_view written;
    std::string stored;  // "" when left out of the field
    bool noted;          // kept in 备注
  };
  const std::vector<Case> cases = {
      {u8"1990-05-01", "1990-05-01", false}, {u8"1990/5/1", "1990-05-01", false},
      {u8"1990.5.1", "1990-05-01", false},   {u8"19900501", "1990-05-01", false},
      {u8"1990年5月1日", "1990-05-01", false}, {u8"1990-05-01T00:00:00Z", "1990-05-01", false},
      {u8"1990/5/1 0:00", "1990-05-01", false}, {u8"3/21/1980", "1980-03-21", false},  // Outlook
      {u8"0/0/00", "", false},               {u8"0/0/0000", "", false},  // Outlook's "no date"
      {u8"--0501", "", true},                {u8"5月1日", "", true},  // no year
      {u8"1990-02-30", "", true},            {u8"生日不详", "", true},
      {u8"0501", "", true},
  };
  std::vector<exchange::Person> people;
  for (size_t i = 0; i < cases.size(); ++i)
    people.push_back(
        P({{u8"姓名", u8"旧"}, {u8"介绍人", std::u8string(1, char8_t(u8'a' + i))}, {u8"出生日期", cases[i].written}}));
  // No introducer, so it matches the stored 旧 and counts as the one enriched: 不详 is noted and
  // 1970-01-01 stays.
  people.push_back(P({{u8"姓名", u8"旧"}, {u8"出生日期", u8"不详"}}));  // the existing date stays
  EXPECT_EQ(Counts(Run(people)), "added 15, enriched 1, up to date 0, notes 6, skipped 0, cut 0, bad dates 4, yearless 2");
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string what = exchange::Utf8FromGb(Gb(cases[i].written));
    // Row 0 is the stored 旧, and the new people follow in introducer order a, b, c…, which this
    // indexing relies on.
    EXPECT_EQ(Text(static_cast<int>(i) + 1, u8"出生日期"), cases[i].stored) << what;
    EXPECT_EQ(Text(static_cast<int>(i) + 1, u8"备注"),
              cases[i].noted ? Gb(u8"导入 出生日期: ") + Gb(cases[i].written) : std::string()) << what;
  }
  EXPECT_EQ(Text(0, u8"出生日期"), "1970-01-01");
}

// In the single-line 住址, each break (\r\n, \n) becomes one space. In the memo 备注, \n, \r and \r\n
// all become \r\n, and the trailing break is dropped.
TEST_F(Import, LineBreaksBecomeCrLfInMemosAndSpacesElsewhere) {
  Run({P({{u8"姓名", u8"张三"}, {u8"住址", u8"南山区\r\n科技路\n1号"}, {u8"备注", u8"第一行\n第二行\r第三行\r\n"}})});
  EXPECT_EQ(Text(0, u8"住址"), Gb(u8"南山区 科技路 1号"));
  EXPECT_EQ(Text(0, u8"备注"), Gb(u8"第一行\r\n第二行\r\n第三行"));
}

// Someone stored with an introducer comes in from a phone, which knows none: a second person of that
// name, and the user is told so before and after.
TEST_F(Import, NamesakesOfStoredPeopleAreAddedAndCounted) {
  // The incoming 张三 without an introducer does not match 张三 (李四), so it is added as a namesake. 王五
  // is added too, and the third person matches the stored record and is up to date.
  exchangetest::Fill(store_, {P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"李四"}})});
  const std::vector<exchange::Person> people = {P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000"}}),
                                                P({{u8"姓名", u8"王五"}}),
                                                P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"李四"}})};
  const exchange::ImportSummary counted = exchange::CountImport(store_, people);
  const exchange::ImportSummary done = Run(people);
  for (const exchange::ImportSummary& s : {counted, done}) {
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(s.namesakes, 1);
  }
  EXPECT_EQ(exchange::SummaryText(done), Gb(u8"导入完成: 新增 2 人 (其中 1 人与已有的人同名, 介绍人不同), 补充 0 人, 1 人已是最新"));
  EXPECT_EQ(store_.RecordCount(), 3);
}

// 新增 and 补充 always appear. Any other counter appears only when it is nonzero, with problems placed
// after a semicolon. PreviewText words the counts taken beforehand.
TEST(ImportSummaryText, NamesOnlyWhatHappened) {
  EXPECT_EQ(exchange::SummaryText({}), Gb(u8"导入完成: 新增 0 人, 补充 0 人"));
  EXPECT_EQ(exchange::SummaryText({.added = 2, .enriched = 1, .notes = 3, .incompleteCards = 1}),
            Gb(u8"导入完成: 新增 2 人, 补充 1 人, 3 个值记入备注; 1 张名片不完整"));
  const exchange::ImportSummary all{.added = 1, .enriched = 2, .upToDate = 3, .notes = 4, .skipped = 5, .cut = 6,
                                    .badDates = 7, .yearless = 8, .damagedCards = 9, .incompleteCards = 10};
  EXPECT_EQ(exchange::SummaryText(all),
            Gb(u8"导入完成: 新增 1 人, 补充 2 人, 3 人已是最新, 4 个值记入备注; 5 个联系人没有姓名, 已跳过; "
               u8"6 个值过长已截断, 完整的值记入备注; 7 个日期无法识别, 已记入备注; 8 个生日没有年份, 已记入备注; "
               u8"9 处内容已损坏, 无法读取; 10 张名片不完整"));
  EXPECT_EQ(exchange::PreviewText({.added = 2, .enriched = 1}), Gb(u8"将新增 2 人, 补充 1 人"));
}

// The store holds the even names p0…p199998. The people are p0…p99999, so the 50,000 even ones are
// found and get a phone, and the 50,000 odd ones are added, giving 150,000 rows.
TEST_F(Import, ManyPeopleJoinALargeStoreInOnePass) {
  // 100,000 records and 100,000 people, half of them already there: one insertion at a time
  // would shift the store for every new record.
  constexpr int kCount = 100000;
  data::RecordStore existing;
  existing.CreateDataSet(data::ContactFields());
  for (int i = 0; i < kCount; i += 1) {
    existing.Append();
    // Field 0 is used as the name here; the enriched count depends on the import matching it by
    // name.
    existing.Fields(0).SetAsString("p" + std::to_string(i * 2));
    existing.Post();
  }
  // Copies all the prepared records into the contact store in one call.
  store_.InsertRecordsFrom(existing);
  std::vector<exchange::Person> people;
  people.reserve(kCount);
  for (int i = 0; i < kCount; ++i)
    people.push_back({{data::kFieldName, "p" + std::to_string(i)}, {data::kFieldPhone, std::to_string(13800000000 + i)}});
  const std::string expected = "added 50000, enriched 50000, up to date 0, notes 0, skipped 0, cut 0, bad dates 0, yearless 0";
  EXPECT_EQ(Counts(exchange::CountImport(store_, people)), expected);
  EXPECT_EQ(store_.RecordCount(), kCount) << "counting changes nothing";
  EXPECT_EQ(Counts(Run(people)), expected);
  EXPECT_EQ(store_.RecordCount(), kCount + kCount / 2);
  const auto row = store_.FindRecord(data::kFieldName, {"p77777"});
  ASSERT_TRUE(row);
  // p77777 is odd, so it was added. Its phone is 13800000000 + 77777.
  EXPECT_EQ(store_.TextAt(*row, *store_.FindField(data::kFieldPhone)), "13800077777");
}

// ---- the parts of the rules that stand on their own ----

TEST(PhoneNumbers, SplitAtSeparatorsAndAtSpacesBetweenWholeNumbers) {
  struct Case {
    std::u8string_view phones;
    std::vector<std::u8string_view> numbers;
  };
  const std::vector<Case> cases = {
      {u8"13800138000", {u8"13800138000"}},
      {u8"13800138000 13900139000", {u8"13800138000", u8"13900139000"}},
      {u8"13800138000  010-12345678", {u8"13800138000", u8"010-12345678"}},
      {u8"138 0013 8000", {u8"138 0013 8000"}},
      {u8"0755 1234 5678 / 13800138000", {u8"0755 1234 5678", u8"13800138000"}},
      {u8"13800138000,13900139000;110", {u8"13800138000", u8"13900139000", u8"110"}},
      {u8"13800138000，13900139000、0755-1234567；1", {u8"13800138000", u8"13900139000", u8"0755-1234567", u8"1"}},
      {u8"10086 13800138000", {u8"10086", u8"13800138000"}},
      {u8" ; ", {}},
      {u8"+86 139-0000-6666 13800138000", {u8"+86 139-0000-6666", u8"13800138000"}},  // a country code by itself
      {u8"+86 138 0013 8000", {u8"+86 138 0013 8000"}},
      {u8"(415) 555-0100 13800138000", {u8"(415) 555-0100", u8"13800138000"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::u8string_view number : c.numbers) expected.push_back(Gb(number));
    EXPECT_EQ(exchange::SplitPhones(Gb(c.phones)), expected) << exchange::Utf8FromGb(Gb(c.phones));
  }
}

// The Chinese country code (+86, 0086) is dropped and a trunk 0 is put before an area code, so +86
// (10) 6552.1234 becomes 01065521234. Foreign numbers keep "+" with only the digits. Text that is
// not a number is kept as written but is not dialable, and neither is the two-digit "12".
TEST(PhoneNumbers, AreWrittenAsPeopleTypeThemAtHome) {
  struct Case {
    std::string_view written, normalized;
    bool dialable;
  };
  const std::vector<Case> cases = {
      {"+86 139-0000-6666", "13900006666", true}, {"138 0013 8000", "13800138000", true},
      {"0086 13800138000", "13800138000", true},  {"+86 (10) 6552.1234", "01065521234", true},
      {"+86 0755 8888 6666", "075588886666", true}, {"tel:+86-139-0013-9002", "13900139002", true},
      {"+1 (415) 555-0100", "+14155550100", true}, {"*123#", "*123#", true},
      {"sip:li@example.cn", "sip:li@example.cn", false}, {"li@pager.cn", "li@pager.cn", false},
      {"12", "12", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exchange::NormalizePhone(c.written), c.normalized) << c.written;
    EXPECT_EQ(exchange::IsDialable(exchange::NormalizePhone(c.written)), c.dialable) << c.written;
  }
}

// Each listed name yields all its rows in store order, once only, in the list's order. 张三 gives
// rows 2 and 3, then 李四 gives row 0; the repeated 张三 adds nothing. 无名 and the partial 张 match no
// one and are counted as missing.
TEST(ExportSelection, NamesTakeEveryNamesakeOnceInTheListsOrder) {
  data::RecordStore store;
  data::CreateContactStore(store);
  exchangetest::Fill(store, {P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"甲"}}), P({{u8"姓名", u8"李四"}}),
                             P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"乙"}}), P({{u8"姓名", u8"王五"}})});
  // In the store: 李四, 王五, 张三 (甲), 张三 (乙).
  const exchange::ExportSelection selection =
      exchange::RowsOfNames(store, {Gb(u8"张三"), Gb(u8"无名"), Gb(u8"李四"), Gb(u8"张三"), Gb(u8"张")});
  EXPECT_EQ(selection.rows, (std::vector<size_t>{2, 3, 0}));
  EXPECT_EQ(selection.missingNames, 2);

  // A store in file order finds namesakes apart from each other too.
  data::RecordStore unordered;
  // A dataset made straight from the fields keeps rows in fill order, so the two 张三 are rows 0 and
  // 2, not next to each other.
  unordered.CreateDataSet(data::ContactFields());
  exchangetest::Fill(unordered, {P({{u8"姓名", u8"张三"}}), P({{u8"姓名", u8"李四"}}), P({{u8"姓名", u8"张三"}})});
  EXPECT_EQ(exchange::RowsOfNames(unordered, {Gb(u8"张三")}).rows, (std::vector<size_t>{0, 2}));
  // AllRows yields every row in store order.
  EXPECT_EQ(exchange::AllRows(unordered).rows, (std::vector<size_t>{0, 1, 2}));
}

}  // namespace
