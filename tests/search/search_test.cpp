/*
 * Checks how contact searches pick records: MatchingNames and MatchingRecords take a field choice,
 * a text, a refine flag and the previous listing, and return names or rows in record order.
 * SearchRules builds a small contact store, and its Find runs the choice through
 * CheckedFieldChoice before searching. PinyinSearch adds names with rare, four-byte and polyphone
 * characters to check pinyin initials, full syllables and whole-character matching. Search history
 * is checked on its own, and a large store shows that a scan split into parts still returns every
 * match in record order.
 */
#include <gtest/gtest.h>

#include <cstdio>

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
    // A phone of spaces only counts as blank for an empty-text phone search. The address holds the
    // character that the all-fields case searches for.
    Add({{data::kFieldName, Gb(u8"李四")}, {data::kFieldPhone, "  "}, {data::kFieldAddress, Gb(u8"张家口")}});
    // The name holds the letters all, and hobbies a next to relationship b let a;b match across
    // neighbouring fields.
    Add({{data::kFieldName, "Mall"}, {data::kFieldPhone, "123"}, {data::kFieldHobbies, "a"}, {data::kFieldRelationship, "b"}});
    // Phone 456 next to address 78 shows that a match stays within one value: 67 finds nothing,
    // while 6;7 finds this record.
    Add({{data::kFieldName, Gb(u8"王五")},
         {data::kFieldPhone, "456"},
         {data::kFieldAddress, "78"},
         {data::kFieldRelationship, "A"}});
  }
  void Add(const Contact& contact) {
    store_.Append();
    for (const auto& [field, value] : contact) store_.FieldByName(field).SetAsString(value);
    store_.Post();
  }
  // Runs the choice through CheckedFieldChoice first, so an unknown field name becomes the
  // all-fields choice before MatchingNames sees it.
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
  // Expected lists keep duplicates: with the text all over all fields, Mall is listed twice.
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
      {"spaces only in one field are a text: not the records with a blank phone", Gb(u8"电话"), "   ", {}},
      {"an empty field choice searches every field", "", "456", {wang}},
      {"; matches every record in all fields", all, ";", {mall, li, wang, zhang}},
      {"a;b matches across neighbouring fields", all, "a;b", {mall}},
      {"neighbouring values are held back to back, but a match lies in one", all, "67", {}},
      {"the end of one value and the next", all, "6;7", {wang}},
      {"a field choice that is no field name searches all", Gb(u8"姓"), "456", {wang}},
      {"the level letter with initials of the value", Gb(u8"关系"), "a", {wang}},
      {"a text reaching from the value into its initials", name, Gb(u8"三z"), {zhang}},
      {"the value's last letters and the initials", name, "LLM", {}},
      {"letters of the value in any case", name, "aLl", {mall}},
  };
  // Record order by bytes of the name: "Mall" < 李 (C0EE) < 王 (CDF5) < 张 (D5C5).
  for (const Case& c : cases) EXPECT_EQ(Find(c.choice, c.text), c.names) << c.what;
}

// Only an exact field name is kept, and an empty choice stays empty. Anything else, even a field
// name with a leading space, becomes the all-fields choice.
TEST_F(SearchRules, FieldChoiceCheck) {
  EXPECT_EQ(CheckedFieldChoice(store_, Gb(u8"电话")), Gb(u8"电话"));
  EXPECT_EQ(CheckedFieldChoice(store_, ""), "");
  EXPECT_EQ(CheckedFieldChoice(store_, Gb(u8"姓")), Gb(u8"全部"));
  EXPECT_EQ(CheckedFieldChoice(store_, Gb(u8" 电话")), Gb(u8"全部"));
}

// saved is the previous listing, one name per CRLF line. In one field, a refine reads no initials
// and keeps only the records whose name lies within a listed line. In all fields it keeps every
// match.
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

// The duplicate check ignores case but not surrounding spaces: zs is refused beside ZS, while two
// spaces plus zs is taken and put first. An entry already present stays where it is, and
// spaces-only text is refused. HistoryToSave keeps the first 22 entries.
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

namespace {

// Names that the pinyin of a search reaches: rare characters, four-byte ones, polyphones.
class PinyinSearch : public SearchRules {
 protected:
  // Adds records that hold a name only, using rare, four-byte and polyphone characters.
  PinyinSearch() {
    for (const char8_t* name : {u8"王祎", u8"李㐀", u8"黄丽", u8"王喆", u8"朱镕基", u8"李赟", u8"孙㛃", u8"孙𠀉",
                                u8"单田芳", u8"曾国藩", u8"解缙", u8"仇英", u8"朴树", u8"查良镛", u8"区志",
                                u8"乐嘉", u8"长孙无忌", u8"重阳", u8"王小明", u8"吕布", u8"Tom李",
                                u8"欧阳娜娜娜"})
      Add({{data::kFieldName, Gb(name)}});
    // An address holding the letters zs shows that an all-fields search matches letters there as
    // letters, not as initials.
    Add({{data::kFieldName, Gb(u8"赵六")}, {data::kFieldAddress, Gb(u8"北京zs路")}});
    Add({{data::kFieldName, Gb(u8"：张")}});  // initials HN: BA D5 gives H, the lone C5 N
  }
  // Results are compared sorted, so the cases need not follow the store's byte order of names.
  std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Turns the names into GB text and sorts them, to match Sorted on the other side.
std::vector<std::string> Names(std::initializer_list<const char8_t*> names) {
  std::vector<std::string> out;
  for (const char8_t* name : names) out.push_back(Gb(name));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// A match must begin and end on whole characters. The trailing byte of one character and the
// leading byte of the next never form another character, and no byte inside a two- or four-byte
// character matches a letter or digit.
TEST_F(PinyinSearch, MatchesBeginAndEndOnWholeCharacters) {
  const std::string name = Gb(u8"姓名");
  const std::string all = Gb(u8"全部");
  struct Case {
    const char* what;
    std::string choice, text;
    std::vector<std::string> names;
  } cases[] = {
      // 张三 is D5 C5 C8 FD and 湃 is C5 C8; 黄丽 is BB C6 C0 F6 and 评 is C6 C0.
      {"the middle bytes of 张三 are not 湃", name, Gb(u8"湃"), {}},
      {"nor in all fields", all, Gb(u8"湃"), {}},
      {"the middle bytes of 黄丽 are not 评", name, Gb(u8"评"), {}},
      // 祎 is B5 74: its second byte is no letter t, in any case.
      // 重 reads zhong and chong today; the great dictionary's old tong is no reading to search by.
      {"t is not the second byte of 祎 (田 reads tian, 重 no t)", name, "t", Names({u8"Tom李", u8"单田芳"})},
      {"T neither, in all fields", all, "T", Names({u8"Tom李"})},
      {"王 is not searched by the great dictionary's old yu", name, "yz", {}},
      // 㐀 is 81 39 EE 39.
      {"9 is not inside a four-byte character", name, "9", {}},
      {"nor in all fields", all, "9", {}},
      {"the four-byte character itself is found", name, Gb(u8"㐀"), Names({u8"李㐀"})},
      {"a name's own characters", name, Gb(u8"镕基"), Names({u8"朱镕基"})},
      {"letters stand alone in any case", name, "TOM", Names({u8"Tom李"})},
      {"the initials as the old ranges give them, however odd", name, "hn", Names({u8"：张"})},
      {"from the value into its initials WXM", name, Gb(u8"明w"), Names({u8"王小明"})},
      {"letters in a value of all fields", all, "ZS", Names({u8"赵六"})},
      {"across two values, the blank ones between", all, Gb(u8"路;;"), Names({u8"赵六"})},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(Find(c.choice, c.text)), Sorted(c.names)) << c.what;
}

// In a one-field search the text may be initials, full syllables or any mix of the two, read under
// each reading of a polyphone. A syllable may be cut short only at its end, and the text must
// follow the syllables in order.
TEST_F(PinyinSearch, InitialsFullPinyinAndPolyphones) {
  const std::string name = Gb(u8"姓名");
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      // every Chinese character has initials, also beyond the first level of GB2312
      {"wz", Names({u8"王喆"})},
      {"zrj", Names({u8"朱镕基"})},
      {"wy", Names({u8"王祎"})},
      {"ly", Names({u8"李赟", u8"查良镛"})},
      {"sj", Names({u8"孙㛃"})},
      {"sq", Names({u8"孙𠀉"})},
      // any character's syllable begins a run, and a beginning of a syllable ends one (良 liang, 六 liu)
      {"li", Names({u8"李㐀", u8"黄丽", u8"李赟", u8"李四", u8"Tom李", u8"查良镛", u8"赵六"})},
      // a polyphone under each of its readings
      {"dtf", Names({u8"单田芳"})},
      {"stf", Names({u8"单田芳"})},
      {"zgf", Names({u8"曾国藩"})},
      {"cgf", Names({u8"曾国藩"})},
      {"xj", Names({u8"解缙"})},
      {"jj", Names({u8"解缙"})},
      {"qy", Names({u8"仇英"})},
      {"chouy", Names({u8"仇英"})},
      {"piaos", Names({u8"朴树"})},
      {"pushu", Names({u8"朴树"})},
      {"zly", Names({u8"查良镛"})},
      {"chaly", Names({u8"查良镛"})},
      {"quz", Names({u8"区志"})},
      {"ouz", Names({u8"区志"})},
      {"lejia", Names({u8"乐嘉"})},
      {"yuej", Names({u8"乐嘉"})},
      {"zhangswj", Names({u8"长孙无忌"})},
      {"cswj", Names({u8"长孙无忌"})},
      // names of eight bytes and of more are read alike
      {"oynnn", Names({u8"欧阳娜娜娜"})},
      {"ouyangnn", Names({u8"欧阳娜娜娜"})},
      {"zhongy", Names({u8"重阳"})},
      {"chongyang", Names({u8"重阳"})},
      // full pinyin, a beginning of each syllable, the two mixed
      {"zhangsan", Names({u8"张三"})},
      {"zhangs", Names({u8"张三", u8"长孙无忌"})},
      {"zhs", Names({u8"张三", u8"长孙无忌"})},
      {"zsan", Names({u8"张三"})},
      {"ZhangSan", Names({u8"张三"})},
      {"san", Names({u8"张三"})},
      {"wangxm", Names({u8"王小明"})},
      {"xiaoming", Names({u8"王小明"})},
      {"lv", Names({u8"吕布"})},
      {"lvbu", Names({u8"吕布"})},
      {"tomli", Names({u8"Tom李"})},
      // what does not read so
      {"zhangsna", {}},
      {"hangsan", {}},
      {"zsf", {}},
      {"zhangxsan", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(Find(name, c.text)), Sorted(c.names)) << c.text;
  // ü typed as itself reads like the v in lv.
  EXPECT_EQ(Find(name, Gb(u8"lü")), Names({u8"吕布"})) << "ü typed as itself";
  // A Chinese character typed as itself can stand among pinyin letters.
  EXPECT_EQ(Find(name, Gb(u8"王xm")), Names({u8"王小明"})) << "a character typed as itself among pinyin";
}

// Pinyin is read only in a one-field search that is not a refine; a refine and an all-fields
// search match the text as it stands.
TEST_F(PinyinSearch, OnlyASearchInOneFieldReadsPinyin) {
  const std::string saved = Gb(u8"张三\r\n单田芳\r\n");
  EXPECT_EQ(Find(Gb(u8"姓名"), "dtf", saved, true), std::vector<std::string>{}) << "a refine";
  EXPECT_EQ(Find(Gb(u8"姓名"), Gb(u8"田"), saved, true), Names({u8"单田芳"}));
  EXPECT_EQ(Find(Gb(u8"全部"), "zhangsan"), std::vector<std::string>{}) << "all fields";
}

// The two records share a name, so only the row tells which one matched; reading the phone back at
// that row shows it.
TEST_F(PinyinSearch, EachMatchNamesItsRecord) {
  Add({{data::kFieldName, Gb(u8"张伟")}, {data::kFieldPhone, "111"}});
  Add({{data::kFieldName, Gb(u8"张伟")}, {data::kFieldPhone, "222"}});
  const auto matches = MatchingRecords(store_, {Gb(u8"电话"), "222", false, ""});
  ASSERT_EQ(matches.size(), 1U);
  EXPECT_EQ(matches[0].name, Gb(u8"张伟"));
  EXPECT_EQ(store_.TextAt(matches[0].row, *store_.FindField(data::kFieldPhone)), "222");
  // The initials zw match both records, once each.
  const auto both = MatchingRecords(store_, {Gb(u8"姓名"), "zw", false, ""});
  ASSERT_EQ(both.size(), 2U);
  EXPECT_EQ(both[1].row, both[0].row + 1) << "one entry per record, in record order";
}

// A store large enough to be scanned in parts side by side gives what one pass gives: every
// record that matches, once per rule, in record order. The dates are searched for digits and
// left out for a Chinese text.
TEST(SearchLargeStore, PartsScannedSideBySideJoinInRecordOrder) {
  data::RecordStore store;
  data::CreateContactStore(store);
  const size_t count = 180001;
  const size_t nameField = *store.FindField(data::kFieldName);
  const size_t remarks = *store.FindField(data::kFieldRemarks);
  const size_t birth = *store.FindField(data::kFieldBirthDate);
  std::vector<std::string> expectZhang, expectYear;
  for (size_t i = 0; i < count; ++i) {
    std::vector<std::string> texts(store.FieldCount());
    char name[16];
    std::snprintf(name, sizeof name, "p%07zu", i);  // names in record order: each goes to the end
    texts[nameField] = name;
    // Every 997th record and the last carry the character in their remarks; the last one makes
    // sure the final record is scanned.
    if (i % 997 == 0 || i == count - 1) {
      texts[remarks] = Gb(u8"老张介绍");
      expectZhang.push_back(name);
    }
    // Every 1201st record, counting from the fifth, gets a birth date, which the digit searches
    // look for.
    if (i % 1201 == 5) {
      texts[birth] = "1987-06-05";
      expectYear.push_back(name);
    }
    store.AppendRecordFromTexts(texts);
  }
  EXPECT_EQ(MatchingNames(store, {AllFieldsChoice(), Gb(u8"张"), false, ""}), expectZhang);
  EXPECT_EQ(MatchingNames(store, {AllFieldsChoice(), "1987-06", false, ""}), expectYear);
  // The same records are found by searching the birth date field alone.
  EXPECT_EQ(MatchingNames(store, {data::kFieldBirthDate, "1987", false, ""}), expectYear);
  // The text all lists every record; rows are checked at intervals and at the end to confirm
  // record order.
  const std::vector<Match> all = MatchingRecords(store, {AllFieldsChoice(), "all", false, ""});
  ASSERT_EQ(all.size(), count);
  for (size_t i = 0; i < count; i += 1111) EXPECT_EQ(all[i].row, i);
  EXPECT_EQ(all.back().row, count - 1);
}
