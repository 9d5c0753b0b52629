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
  for (const Case& c : cases)
    EXPECT_EQ(print::PrintSheet(store_, c.names, Ticks(c.ticked)), c.sheet) << c.what << "\n"
                                                                            << testsupport::Hex(print::PrintSheet(store_, c.names, Ticks(c.ticked)));
}

TEST_F(PrintSheetRules, IntroducerAndLeaderAreNeverPrinted) {
  for (const print::PrintItem& item : print::PrintItems()) {
    EXPECT_NE(item.field, data::kFieldIntroducer);
    EXPECT_NE(item.field, data::kFieldSeniorDirector);
  }
  EXPECT_EQ(print::PrintItems().size(), 19U);
}
