/*
 * Tests print::PrintSheet, which turns a list of names and one tick per print item into the bytes
 * of a sheet, with one line-ended entry for each name that has a record. The fixture builds a
 * contact store through data::CreateContactStore. Add appends and posts one record with fields set
 * by name. Ticks maps captions to a flag vector in the order of print::PrintItems, the order
 * PrintSheet is given its ticks in. The cases pin exact bytes, so spacing, labels, upper-casing
 * and line ends are all part of what is checked.
 */
#include <gtest/gtest.h>

#include "contactschema.h"
#include "printsheet.h"
#include "recordstore.h"
#include "testsupport.h"

using testsupport::Gb;

namespace {

class PrintSheetRules : public ::testing::Test {
 protected:
  PrintSheetRules() { data::CreateContactStore(store_); }
  void Add(const std::vector<std::pair<std::string, std::string>>& values) {
    store_.Append();
    for (const auto& [field, value] : values) store_.FieldByName(field).SetAsString(value);
    store_.Post();
  }
  // Ticks by caption.
  static std::vector<bool> Ticks(const std::vector<std::string>& captions) {
    // An item's flag is true if its caption appears anywhere in the list, so duplicate captions
    // change nothing, and captions that match no print item are ignored.
    std::vector<bool> ticked;
    for (const print::PrintItem& item : print::PrintItems())
      ticked.push_back(std::find(captions.begin(), captions.end(), item.caption) != captions.end());
    return ticked;
  }
  data::RecordStore store_;
};

}  // namespace

TEST_F(PrintSheetRules, ExactBytes) {
  Add({{data::kFieldName, Gb(u8"张三")}, {data::kFieldPhone, "13800"}, {data::kFieldCategory, "vip"},
       {data::kFieldSex, Gb(u8"男")}, {data::kFieldAddress, "   "}, {data::kFieldRemarks, "a\r\nb"},
       {data::kFieldEducation, ""}, {data::kFieldBirthDate, "1980-02-03"}});
  Add({{data::kFieldName, Gb(u8"李四")}});
  // The fixed byte prefix that each printed entry starts with, as every expected sheet below
  // shows.
  const std::string dot2 = "\xA1\xF1\xA1\xF1";
  struct Case {
    const char* what;
    std::vector<std::string> ticked;
    std::vector<std::string> names;
    std::string sheet;
  } cases[] = {
      {"untouched dialog: name and labelled phone; without a phone, name and two spaces",
       {Gb(u8"电话")},
       {Gb(u8"张三"), Gb(u8"李四")},
       dot2 + Gb(u8"张三 电话:13800 \r\n") + dot2 + Gb(u8"李四  \r\n")},
      {"nothing ticked: name and a space", {}, {Gb(u8"李四")}, dot2 + Gb(u8"李四 \r\n")},
      {"plain, upper-cased, blank labelled values and memos as they are",
       {Gb(u8"性别"), Gb(u8"类别"), Gb(u8"住址"), Gb(u8"学历"), Gb(u8"生日"), Gb(u8"备注")},
       {Gb(u8"张三")},
       dot2 + Gb(u8"张三 男 VIP 出生日期:1980-02-03     ") + " " + Gb(u8"备注:a\r\nb \r\n")},
      {"a name twice prints twice; a name without a record prints nothing",
       {},
       {Gb(u8"李四"), "nobody", Gb(u8"李四")},
       dot2 + Gb(u8"李四 \r\n") + dot2 + Gb(u8"李四 \r\n")},
      {"an empty list gives an empty sheet", {Gb(u8"电话")}, {}, ""},
  };
  // On a mismatch the sheet is printed again as hex, which makes stray spaces and line-end bytes
  // visible in the log.
  for (const Case& c : cases)
    EXPECT_EQ(print::PrintSheet(store_, c.names, Ticks(c.ticked)), c.sheet) << c.what << "\n"
                                                                            << testsupport::Hex(print::PrintSheet(store_, c.names, Ticks(c.ticked)));
}

// Upper-casing the category has to work character by character: a byte in the range 'a'..'z' that
// belongs to a two- or four-byte character stays as it is, while letters that stand alone are
// upper-cased. The two ASSERTs first confirm the byte layout that the cases rely on.
TEST_F(PrintSheetRules, TheCategoryUpperCasesLettersNeverBytesOfChineseCharacters) {
  // Characters whose second byte is a lower-case letter: 體 F3 77 ('w'), 纏 C0 70 ('p'),
  // 獄 AA 7A ('z'), 寀 8C 75 ('u'); 😀 takes four bytes, 94 39 FC 36.
  ASSERT_EQ(Gb(u8"體纏獄寀"), "\xF3\x77\xC0\x70\xAA\x7A\x8C\x75");
  ASSERT_EQ(Gb(u8"😀"), "\x94\x39\xFC\x36");
  const struct {
    std::string category, printed;
  } cases[] = {
      {"vip", "VIP"},
      {"Vip", "VIP"},
      {Gb(u8"vip體"), Gb(u8"VIP體")},
      {Gb(u8"體vip"), Gb(u8"體VIP")},
      {Gb(u8"纏獄寀"), Gb(u8"纏獄寀")},
      {Gb(u8"a纏b獄c"), Gb(u8"A纏B獄C")},
      {Gb(u8"a😀b"), Gb(u8"A😀B")},
      {Gb(u8"客户"), Gb(u8"客户")},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty store, so PrintSheet finds exactly one record named n.
    store_.EmptyDataSet();
    Add({{data::kFieldName, "n"}, {data::kFieldCategory, c.category}});
    // Guards against a category that the field would shorten or alter, which would make the
    // printed comparison meaningless.
    ASSERT_EQ(store_.FieldByName(data::kFieldCategory).AsString(), c.category) << "does not fit the field";
    EXPECT_EQ(print::PrintSheet(store_, {"n"}, Ticks({Gb(u8"类别")})), "\xA1\xF1\xA1\xF1n " + c.printed + " \r\n")
        << testsupport::Hex(c.category);
  }
}

// Besides keeping those two fields off the sheet, the item count of 19 is fixed, so adding or
// removing a print item changes this expectation.
TEST_F(PrintSheetRules, IntroducerAndLeaderAreNeverPrinted) {
  for (const print::PrintItem& item : print::PrintItems()) {
    EXPECT_NE(item.field, data::kFieldIntroducer);
    EXPECT_NE(item.field, data::kFieldSeniorDirector);
  }
  EXPECT_EQ(print::PrintItems().size(), 19U);
}
