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
  return "added " + std::to_string(s.added) + ", updated " + std::to_string(s.updated) + ", skipped " +
         std::to_string(s.skipped) + ", cut " + std::to_string(s.cut) + ", bad dates " + std::to_string(s.badDates) +
         ", yearless " + std::to_string(s.yearless);
}

TEST_F(Import, SameNameAndIntroducerUpdatesOnlyTheFieldsCarriedAnythingElseIsAdded) {
  exchangetest::Fill(store_, {P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}, {u8"电话", u8"1"}, {u8"备注", u8"老客户"}}),
                              P({{u8"姓名", u8"李四"}, {u8"电话", u8"2"}})});
  const exchange::ImportSummary summary = Run({
      P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}, {u8"电话", u8"13800138000"}}),  // updates; remarks stay
      P({{u8"姓名", u8"张三"}, {u8"电话", u8"3"}}),                      // another 张三, without introducer
      P({{u8"姓名", u8" 李四 "}, {u8"住址", u8"深圳"}, {u8"电话", u8""}}),  // trimmed; a blank clears nothing
      P({{u8"姓名", u8"赵六"}, {u8"电话", u8"4"}}),
      P({{u8"姓名", u8"赵六"}, {u8"住址", u8"广州"}}),  // finds the 赵六 this import added
      P({{u8"电话", u8"10086"}}),
      P({{u8"姓名", u8"  "}, {u8"电话", u8"10010"}}),
  });
  EXPECT_EQ(Counts(summary), "added 2, updated 3, skipped 2, cut 0, bad dates 0, yearless 0");
  EXPECT_EQ(Show(exchangetest::Records(store_)),
            Show({P({{u8"姓名", u8"李四"}, {u8"电话", u8"2"}, {u8"住址", u8"深圳"}}),
                  P({{u8"姓名", u8"张三"}, {u8"介绍人", u8"王五"}, {u8"电话", u8"13800138000"}, {u8"备注", u8"老客户"}}),
                  P({{u8"姓名", u8"张三"}, {u8"电话", u8"3"}}),
                  P({{u8"姓名", u8"赵六"}, {u8"电话", u8"4"}, {u8"住址", u8"广州"}})}));
  EXPECT_EQ(store_.RecNo(), 1) << "the first record is current";
  EXPECT_EQ(exchange::SummaryText(summary), Gb(u8"导入完成: 新增 2 人, 更新 3 人; 2 个联系人没有姓名, 已跳过"));

  // The same file again adds nobody.
  const exchange::ImportSummary again = Run({P({{u8"姓名", u8"赵六"}, {u8"电话", u8"4"}})});
  EXPECT_EQ(Counts(again), "added 0, updated 1, skipped 0, cut 0, bad dates 0, yearless 0");
  EXPECT_EQ(store_.RecordCount(), 4);
}

TEST_F(Import, LongValuesAreCutAtACharacterBoundaryAndStillFindTheirRecord) {
  // 姓名 holds 30 bytes: "a" and fifteen Chinese characters are 31, the cut keeps fourteen.
  std::u8string name = u8"a";
  for (int i = 0; i < 15; ++i) name += u8"张";
  const std::u8string phones = u8"13800138000 13900139000 13700137000 13600136000 13500135000";
  // 住址 holds 50 bytes: 49 letters and é, four bytes in GB18030.
  const std::u8string address = std::u8string(49, u8'x') + u8"é";
  const std::vector<exchange::Person> people = {
      P({{u8"姓名", name}, {u8"电话", phones}, {u8"住址", address}}),
      P({{u8"姓名", u8"李四"}, {u8"电话", u8"0755-1234567890123456789012345678901234567890123456789"}})};
  EXPECT_EQ(Counts(Run(people)), "added 2, updated 0, skipped 0, cut 4, bad dates 0, yearless 0");
  EXPECT_EQ(Text(0, u8"姓名"), Gb(name).substr(0, 29));
  EXPECT_EQ(Text(0, u8"电话"), "13800138000 13900139000 13700137000 13600136000") << "whole numbers only";
  EXPECT_EQ(Text(0, u8"住址"), std::string(49, 'x'));
  EXPECT_EQ(Text(1, u8"电话"), "0755-123456789012345678901234567890123456789012345") << "one number is cut";
  EXPECT_EQ(exchange::SummaryText(Run(people)), Gb(u8"导入完成: 新增 0 人, 更新 2 人; 4 个值过长已截断"));
  EXPECT_EQ(store_.RecordCount(), 2);
}

TEST_F(Import, DatesInTheFormsOtherProgramsWriteAndThoseThatDoNotRead) {
  exchangetest::Fill(store_, {P({{u8"姓名", u8"旧"}, {u8"出生日期", u8"1970-01-01"}})});
  struct Case {
    std::u8string_view written;
    std::string stored;  // "" when left out
  };
  const std::vector<Case> cases = {
      {u8"1990-05-01", "1990-05-01"}, {u8"1990/5/1", "1990-05-01"},     {u8"1990.5.1", "1990-05-01"},
      {u8"19900501", "1990-05-01"},   {u8"1990年5月1日", "1990-05-01"}, {u8"1990-05-01T00:00:00Z", "1990-05-01"},
      {u8"1990/5/1 0:00", "1990-05-01"},
      {u8"--0501", ""},               {u8"5月1日", ""},                 // no year
      {u8"1990-02-30", ""},           {u8"生日不详", ""},               {u8"0501", ""},
  };
  std::vector<exchange::Person> people;
  for (size_t i = 0; i < cases.size(); ++i)
    people.push_back(
        P({{u8"姓名", u8"旧"}, {u8"介绍人", std::u8string(1, char8_t(u8'a' + i))}, {u8"出生日期", cases[i].written}}));
  people.push_back(P({{u8"姓名", u8"旧"}, {u8"出生日期", u8"不详"}}));  // the existing date stays
  EXPECT_EQ(Counts(Run(people)), "added 12, updated 1, skipped 0, cut 0, bad dates 4, yearless 2");
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(Text(static_cast<int>(i) + 1, u8"出生日期"), cases[i].stored) << exchange::Utf8FromGb(Gb(cases[i].written));
  EXPECT_EQ(Text(0, u8"出生日期"), "1970-01-01");
}

TEST_F(Import, LineBreaksBecomeCrLfInMemosAndSpacesElsewhere) {
  Run({P({{u8"姓名", u8"张三"}, {u8"住址", u8"南山区\r\n科技路\n1号"}, {u8"备注", u8"第一行\n第二行\r第三行\r\n"}})});
  EXPECT_EQ(Text(0, u8"住址"), Gb(u8"南山区 科技路 1号"));
  EXPECT_EQ(Text(0, u8"备注"), Gb(u8"第一行\r\n第二行\r\n第三行"));
}

TEST(ImportSummaryText, NamesOnlyWhatHappened) {
  EXPECT_EQ(exchange::SummaryText({}), Gb(u8"导入完成: 新增 0 人, 更新 0 人"));
  EXPECT_EQ(exchange::SummaryText({.added = 1, .updated = 2, .skipped = 3, .cut = 4, .badDates = 5, .yearless = 6}),
            Gb(u8"导入完成: 新增 1 人, 更新 2 人; 3 个联系人没有姓名, 已跳过; 4 个值过长已截断; "
               u8"5 个日期无法识别, 未导入; 6 个生日没有年份, 未导入"));
}

TEST_F(Import, ManyPeopleJoinALargeStoreInOnePass) {
  // 100,000 records and 100,000 people, half of them already there: one insertion at a time
  // would shift the store for every new record.
  constexpr int kCount = 100000;
  data::RecordStore existing;
  existing.CreateDataSet(data::ContactFields());
  for (int i = 0; i < kCount; i += 1) {
    existing.Append();
    existing.Fields(0).SetAsString("p" + std::to_string(i * 2));
    existing.Post();
  }
  store_.InsertRecordsFrom(existing);
  std::vector<exchange::Person> people;
  people.reserve(kCount);
  for (int i = 0; i < kCount; ++i)
    people.push_back({{data::kFieldName, "p" + std::to_string(i)}, {data::kFieldPhone, std::to_string(i)}});
  EXPECT_EQ(Counts(Run(people)), "added 50000, updated 50000, skipped 0, cut 0, bad dates 0, yearless 0");
  EXPECT_EQ(store_.RecordCount(), kCount + kCount / 2);
  const auto row = store_.FindRecord(data::kFieldName, {"p77777"});
  ASSERT_TRUE(row);
  EXPECT_EQ(store_.TextAt(*row, *store_.FindField(data::kFieldPhone)), "77777");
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
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::u8string_view number : c.numbers) expected.push_back(Gb(number));
    EXPECT_EQ(exchange::SplitPhones(Gb(c.phones)), expected) << exchange::Utf8FromGb(Gb(c.phones));
  }
}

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
  unordered.CreateDataSet(data::ContactFields());
  exchangetest::Fill(unordered, {P({{u8"姓名", u8"张三"}}), P({{u8"姓名", u8"李四"}}), P({{u8"姓名", u8"张三"}})});
  EXPECT_EQ(exchange::RowsOfNames(unordered, {Gb(u8"张三")}).rows, (std::vector<size_t>{0, 2}));
  EXPECT_EQ(exchange::AllRows(unordered).rows, (std::vector<size_t>{0, 1, 2}));
}

}  // namespace
