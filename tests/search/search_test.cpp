#include <gtest/gtest.h>

#include "contactschema.h"
#include "recordstore.h"
#include "search.h"
#include "testsupport.h"

using namespace search;
using testsupport::Gb;

namespace {

using Contact = std::vector<std::pair<std::string, std::string>>;

class SearchRules : public ::testing::Test {
 protected:
  SearchRules() {
    data::CreateContactStore(store_);
    Add({{data::kFieldName, Gb(u8"张三")}, {data::kFieldSex, Gb(u8"男")}});
    Add({{data::kFieldName, Gb(u8"李四")}, {data::kFieldPhone, "  "}, {data::kFieldAddress, Gb(u8"张家口")}});
    Add({{data::kFieldName, "Mall"}, {data::kFieldPhone, "123"}, {data::kFieldHobbies, "a"}, {data::kFieldRelationship, "b"}});
    Add({{data::kFieldName, Gb(u8"王五")}, {data::kFieldPhone, "456"}, {data::kFieldRelationship, "A"}});
  }
  void Add(const Contact& contact) {
    store_.Append();
    for (const auto& [field, value] : contact) store_.FieldByName(field).SetAsString(value);
    store_.Post();
  }
  std::vector<std::string> Find(const std::string& choice, const std::string& text, const std::string& saved = "",
                                bool refine = false) {
    return MatchingNames(store_, {CheckedFieldChoice(store_, choice), text, refine, saved});
  }
  data::RecordStore store_;
};

}  // namespace

TEST_F(SearchRules, Cases) {
  const std::string name = Gb(u8"姓名");
  const std::string all = Gb(u8"全部");
  const std::string mall = "Mall", zhang = Gb(u8"张三"), li = Gb(u8"李四"), wang = Gb(u8"王五");
  struct Case {
    const char* what;
    std::string choice, text;
    std::vector<std::string> names;
  } cases[] = {
      {"initials find a name", name, "zs", {zhang}},
      {"initials in any case, text trimmed", name, " Zs ", {zhang}},
      {"a character in every field, once per record, in record order", all, Gb(u8"张"), {li, zhang}},
      {"spaces only find nothing", name, "   ", {}},
      {"spaces only in all fields", all, "   ", {}},
      {"all lists everything, and a haystack holding ALL twice", all, "all", {mall, mall, li, wang, zhang}},
      {"ALL is only text", all, "ALL", {mall}},
      {"All is only text", name, "All", {mall}},
      {"an empty text lists the records with a blank phone", Gb(u8"电话"), "", {li, zhang}},
      {"an empty text in all fields matches nothing", all, "", {}},
      {"an empty field choice searches every field", "", "456", {wang}},
      {"; matches every record in all fields", all, ";", {mall, li, wang, zhang}},
      {"a;b matches across neighbouring fields", all, "a;b", {mall}},
      {"a field choice that is no field name searches all", Gb(u8"姓"), "456", {wang}},
      {"the level letter with initials of the value", Gb(u8"关系"), "a", {wang}},
      {"a text reaching from the value into its initials", name, Gb(u8"三z"), {zhang}},
      {"the value's last letters and the initials", name, "LLM", {}},
      {"letters of the value in any case", name, "aLl", {mall}},
  };
  // Record order by bytes of the name: "Mall" < 李 (C0EE) < 王 (CDF5) < 张 (D5C5).
  for (const Case& c : cases) EXPECT_EQ(Find(c.choice, c.text), c.names) << c.what;
}

TEST_F(SearchRules, FieldChoiceCheck) {
  EXPECT_EQ(CheckedFieldChoice(store_, Gb(u8"电话")), Gb(u8"电话"));
  EXPECT_EQ(CheckedFieldChoice(store_, ""), "");
  EXPECT_EQ(CheckedFieldChoice(store_, Gb(u8"姓")), Gb(u8"全部"));
  EXPECT_EQ(CheckedFieldChoice(store_, Gb(u8" 电话")), Gb(u8"全部"));
}

TEST_F(SearchRules, RefineKeepsOnlyListedNamesAndUsesNoInitials) {
  const std::string name = Gb(u8"姓名");
  const std::string saved = Gb(u8"张三\r\n王五\r\n");
  EXPECT_EQ(Find(name, "zs", saved, true), std::vector<std::string>{}) << "no initials in a refine";
  EXPECT_EQ(Find(name, Gb(u8"三"), saved, true), std::vector<std::string>{Gb(u8"张三")});
  EXPECT_EQ(Find(name, Gb(u8"四"), saved, true), std::vector<std::string>{}) << "李四 was not listed";
  // A name counts as listed when it is part of a longer listed name.
  EXPECT_EQ(Find(name, Gb(u8"四"), Gb(u8"李四五\r\n"), true), std::vector<std::string>{Gb(u8"李四")});
  // All fields: every match, listed before or not.
  EXPECT_EQ(Find(Gb(u8"全部"), Gb(u8"张"), saved, true), (std::vector<std::string>{Gb(u8"李四"), Gb(u8"张三")}));
}

TEST(SearchHistory, Rules) {
  std::vector<std::string> history = {"ZS", "b"};
  EXPECT_FALSE(AddToHistory(history, "zs")) << "present ignoring case";
  EXPECT_FALSE(AddToHistory(history, "b")) << "present: not moved to the top";
  EXPECT_FALSE(AddToHistory(history, "   "));
  EXPECT_TRUE(AddToHistory(history, "  zs"));
  EXPECT_EQ(history, (std::vector<std::string>{"  zs", "ZS", "b"}));
  std::vector<std::string> thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back(std::to_string(i));
  const auto saved = HistoryToSave(thirty);
  ASSERT_EQ(saved.size(), 22U);
  EXPECT_EQ(saved.front(), "0");
  EXPECT_EQ(saved.back(), "21");
}
