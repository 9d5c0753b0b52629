#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "contactschema.h"
#include "downline.h"
#include "introducerrule.h"
#include "recordstore.h"
#include "testsupport.h"
#include "textrules.h"

using testsupport::Gb;

namespace {

struct Record {
  std::string name;
  std::string introducer;
};

void Fill(data::RecordStore& store, const std::vector<Record>& records) {
  data::CreateContactStore(store);
  data::ControlsDisabledScope quiet(store);
  for (const Record& r : records) {
    store.Append();
    store.FieldByName(data::kFieldName).SetAsString(r.name);
    if (!r.introducer.empty()) store.FieldByName(data::kFieldIntroducer).SetAsString(r.introducer);
    store.FieldByName(data::kFieldPhone).SetAsString("139" + std::to_string(store.RecordCount()));
    store.Post();
  }
}

// The node of that name; fails the test when the tree has none or several.
const downline::Node* Find(const downline::Tree& tree, const std::string& name) {
  const downline::Node* found = nullptr;
  for (const downline::Node& node : tree.nodes) {
    if (node.name != name) continue;
    EXPECT_EQ(found, nullptr) << "shown twice: " << testsupport::Hex(name);
    found = &node;
  }
  return found;
}

std::string ParentName(const downline::Tree& tree, const downline::Node& node) {
  return node.parent == downline::Node::kNone ? std::string("-") : tree.nodes[node.parent].name;
}

std::vector<std::string> ChildNames(const downline::Tree& tree, const downline::Node& node) {
  std::vector<std::string> names;
  for (uint32_t c = 0; c < node.childCount; ++c) names.push_back(tree.nodes[node.firstChild + c].name);
  return names;
}

// 张三 at the top of three levels; 甲 (two records) and 乙 introduced each other; Ann (two
// records, one naming herself) introduced Bob; 赵六 has records under 李四 and under 王五; 周九
// and 吴十 have blank introducers; 刘一 was introduced by 老板, who has no record.
class Family : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(store, {{Gb(u8"张三"), ""},
                 {Gb(u8"李四"), Gb(u8"张三")},
                 {Gb(u8"王五"), Gb(u8" 张三 ")},
                 {Gb(u8"赵六"), Gb(u8"李四")},
                 {Gb(u8"赵六"), Gb(u8"王五")},
                 {Gb(u8"钱七"), Gb(u8"赵六")},
                 {Gb(u8"孙八"), Gb(u8"赵六")},
                 {Gb(u8"甲"), Gb(u8"张三")},
                 {Gb(u8"甲"), Gb(u8"乙")},
                 {Gb(u8"乙"), Gb(u8"甲")},
                 {Gb(u8"丙"), Gb(u8"乙")},
                 {"Ann", Gb(u8"王五")},
                 {"Ann", "ANN "},
                 {"Bob", "ann"},
                 {Gb(u8"周九"), ""},
                 {Gb(u8"吴十"), "   "},
                 {Gb(u8"刘一"), Gb(u8"老板")}});
  }
  data::RecordStore store;
};

TEST_F(Family, TheWholeDownlineLevelByLevel) {
  const downline::Tree tree = downline::BuildDownline(store, Gb(u8" 张三 "));
  const downline::Node& root = tree.Root();
  EXPECT_EQ(root.name, Gb(u8"张三"));
  ASSERT_TRUE(root.row);
  EXPECT_EQ(store.TextAt(*root.row, 0), Gb(u8"张三"));
  // Everyone below 张三 once; the blank introducers and 老板's line are not.
  EXPECT_EQ(tree.nodes.size(), 11U);
  EXPECT_EQ(root.downline, 10U);
  // In record order (the store is in name order): 甲 李 王 in GB18030.
  EXPECT_EQ(ChildNames(tree, root), (std::vector<std::string>{Gb(u8"甲"), Gb(u8"李四"), Gb(u8"王五")}));

  struct Expected {
    const char8_t* name;
    const char8_t* parent;
    uint32_t depth;
    size_t downline;
    uint8_t marks;
    uint32_t records;
  };
  const Expected table[] = {
      {u8"甲", u8"张三", 1, 2, downline::kInCycle, 2},
      {u8"乙", u8"甲", 2, 1, downline::kInCycle, 1},
      {u8"丙", u8"乙", 3, 0, 0, 1},
      {u8"李四", u8"张三", 1, 3, 0, 1},
      // 赵六 is under the introducer of his first record; his second one's (王五) does not show him again.
      {u8"赵六", u8"李四", 2, 2, 0, 2},
      {u8"钱七", u8"赵六", 3, 0, 0, 1},
      {u8"孙八", u8"赵六", 3, 0, 0, 1},
      {u8"王五", u8"张三", 1, 2, 0, 1},
      {u8"Ann", u8"王五", 2, 1, downline::kSelfIntroduced, 2},
      {u8"Bob", u8"Ann", 3, 0, 0, 1},
  };
  for (const Expected& e : table) {
    const std::string name = Gb(e.name);
    SCOPED_TRACE(testsupport::Hex(name));
    const downline::Node* node = Find(tree, name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ParentName(tree, *node), Gb(e.parent));
    EXPECT_EQ(node->depth, e.depth);
    EXPECT_EQ(node->downline, e.downline);
    EXPECT_EQ(node->marks, e.marks);
    EXPECT_EQ(node->records, e.records);
    // The first record bearing the name stands for the person.
    ASSERT_TRUE(node->row);
    EXPECT_EQ(store.TextAt(*node->row, 0), name);
    EXPECT_TRUE(*node->row == 0 || store.TextAt(*node->row - 1, 0) != name);
  }
  EXPECT_EQ(Find(tree, Gb(u8"王五"))->childCount, 1U);  // Ann only; 赵六 is under 李四
  EXPECT_EQ(root.marks, 0);
}

TEST_F(Family, EveryDownlineIsItsChildrenAndTheirs) {
  for (const char8_t* name : {u8"张三", u8"甲", u8"乙", u8"Ann", u8"王五"}) {
    const downline::Tree tree = downline::BuildDownline(store, Gb(name));
    size_t childrenSeen = 0;
    for (uint32_t v = 0; v < tree.nodes.size(); ++v) {
      const downline::Node& node = tree.nodes[v];
      size_t below = 0;
      for (uint32_t c = node.firstChild; c < node.firstChild + node.childCount; ++c) {
        EXPECT_EQ(tree.nodes[c].parent, v);
        EXPECT_EQ(tree.nodes[c].depth, node.depth + 1);
        below += 1 + tree.nodes[c].downline;
      }
      EXPECT_EQ(node.downline, below);
      childrenSeen += node.childCount;
    }
    EXPECT_EQ(childrenSeen + 1, tree.nodes.size());  // everyone but the root is someone's child, once
  }
}

TEST_F(Family, CyclesAndSelfIntroducersAtTheTop) {
  struct Case {
    const char8_t* root;
    size_t downline;
    uint8_t rootMarks;
    std::vector<std::string> children;
  };
  const Case cases[] = {
      // 乙 introduced 甲 back: 甲 is marked and not shown again under 乙.
      {u8"甲", 2, downline::kInCycle, {Gb(u8"乙")}},
      {u8"乙", 2, downline::kInCycle, {Gb(u8"丙"), Gb(u8"甲")}},
      {u8"Ann", 1, downline::kSelfIntroduced, {"Bob"}},
      {u8"丙", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Hex(Gb(c.root)));
    const downline::Tree tree = downline::BuildDownline(store, Gb(c.root));
    EXPECT_EQ(tree.Root().downline, c.downline);
    EXPECT_EQ(tree.Root().marks, c.rootMarks);
    EXPECT_EQ(ChildNames(tree, tree.Root()), c.children);
  }
  // 丙 was introduced by 乙 but introduced nobody back: not on the cycle.
  const downline::Tree tree = downline::BuildDownline(store, Gb(u8"乙"));
  EXPECT_EQ(Find(tree, Gb(u8"丙"))->marks, 0);
  EXPECT_EQ(Find(tree, Gb(u8"甲"))->marks, downline::kInCycle);
}

TEST_F(Family, PeopleWithoutARecordOrWithoutAName) {
  // 老板 bears no record but introduced 刘一.
  downline::Tree tree = downline::BuildDownline(store, Gb(u8"老板"));
  EXPECT_FALSE(tree.Root().row);
  EXPECT_EQ(tree.Root().records, 0U);
  EXPECT_EQ(ChildNames(tree, tree.Root()), std::vector<std::string>{Gb(u8"刘一")});
  // Nobody is found under a blank name, not even the records with blank introducers.
  tree = downline::BuildDownline(store, "  ");
  EXPECT_EQ(tree.nodes.size(), 1U);
  EXPECT_EQ(tree.Root().downline, 0U);
  // An empty store, and one without any structure: the person alone.
  for (const bool structured : {true, false}) {
    data::RecordStore empty;
    if (structured) data::CreateContactStore(empty);
    tree = downline::BuildDownline(empty, Gb(u8"张三"));
    EXPECT_EQ(tree.nodes.size(), 1U);
    EXPECT_FALSE(tree.Root().row);
  }
  // Records without a name are each a person of their own.
  Fill(store, {{"boss", ""}, {"", "boss"}, {" ", "boss"}, {"x", "boss"}});
  tree = downline::BuildDownline(store, "boss");
  EXPECT_EQ(tree.Root().downline, 3U);
  for (const downline::Node& node : tree.nodes) EXPECT_EQ(node.records, 1U);
}

TEST_F(Family, DisplayOrderListsEachPersonBeforeTheirDownline) {
  const downline::Tree tree = downline::BuildDownline(store, Gb(u8"张三"));
  std::vector<std::string> shown;
  for (const uint32_t v : tree.DisplayOrder()) shown.push_back(tree.nodes[v].name);
  const std::vector<const char8_t*> expected = {u8"张三", u8"甲", u8"乙", u8"丙", u8"李四", u8"赵六",
                                                u8"钱七", u8"孙八", u8"王五", u8"Ann", u8"Bob"};
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(shown[i], Gb(expected[i])) << i;
}

TEST_F(Family, FindPersonRowAfterTheStoreChanged) {
  const downline::Tree tree = downline::BuildDownline(store, Gb(u8"张三"));
  const downline::Node* bob = Find(tree, "Bob");
  ASSERT_TRUE(bob && bob->row);
  EXPECT_EQ(downline::FindPersonRow(store, bob->row, "Bob"), bob->row);
  // A record added before Bob moves him down a row: he is found by his name.
  store.Append();
  store.FieldByName(data::kFieldName).SetAsString("Abe");
  store.Post();
  EXPECT_EQ(downline::FindPersonRow(store, bob->row, "Bob"), *bob->row + 1);
  // His name with blanks around it in the record is still his.
  store.Locate(data::kFieldName, {"Bob"});
  store.Edit();
  store.FieldByName(data::kFieldName).SetAsString(" Bob");
  store.Post();
  const auto found = downline::FindPersonRow(store, std::nullopt, "Bob");
  ASSERT_TRUE(found);
  EXPECT_EQ(store.TextAt(*found, 0), " Bob");
  // Deleted: nobody; a row out of range is no answer either.
  store.Delete();
  EXPECT_EQ(downline::FindPersonRow(store, size_t{1000}, "Bob"), std::nullopt);
  // A record without a name is only known by its row.
  EXPECT_EQ(downline::FindPersonRow(store, std::nullopt, ""), std::nullopt);
}

TEST(IntroducerRule, Cases) {
  struct Case {
    const char8_t* introducer;
    const char8_t* name;
    bool introduced;
  };
  const Case cases[] = {
      {u8"张三", u8"张三", true},
      {u8" 张三\t", u8"张三", true},     // the introducer is trimmed
      {u8"张", u8"张三丰", true},        // found in the name
      {u8"张", u8"老张", true},
      {u8"张三", u8"张", false},         // not the other way round
      {u8"ann ", u8"Ann", true},         // ASCII letters in either case
      {u8"ANN", u8"ann", true},
      {u8"四", u8"李四", true},
      {u8"  ", u8"李四", false},         // a blank introducer: nobody
      {u8"", u8"李四", false},
      {u8"李四", u8"", false},           // a blank name introduced nobody
      {u8"李四", u8"  ", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(downline::WasIntroducedBy(Gb(c.introducer), Gb(c.name)), c.introduced)
        << testsupport::Hex(Gb(c.introducer)) << " / " << testsupport::Hex(Gb(c.name));
}

// Names made of a few pieces, and introducers that are names, pieces of names (a byte in the
// middle of a character too), in other letter cases, with blanks around them, or blank.
std::vector<Record> RandomRecords(unsigned seed, int count) {
  std::mt19937 rng(seed);
  const std::vector<std::string> pieces = {Gb(u8"张"), Gb(u8"三"), Gb(u8"李"), Gb(u8"丰"), "a", "B", "ab", "x"};
  std::vector<Record> records;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name;
    for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) name += pieces[rng() % pieces.size()];
    names.push_back(name);
    std::string introducer;
    switch (rng() % 6) {
      case 0: break;
      case 1: introducer = "  "; break;
      case 2: introducer = names[rng() % names.size()]; break;
      case 3: introducer = " " + pieces[rng() % pieces.size()] + " "; break;
      case 4: {
        const std::string& other = names[rng() % names.size()];
        introducer = other.substr(rng() % other.size());  // may start inside a character
        break;
      }
      default: introducer = publicfunction::UpperCaseAscii(names[rng() % names.size()]);
    }
    records.push_back({name, introducer});
  }
  return records;
}

// The index answers what one scan of the store answers, for every name.
TEST(IntroducerIndex, AgreesWithTheScan) {
  const std::vector<Record> records = RandomRecords(7, 400);
  data::RecordStore store;
  Fill(store, records);
  const downline::IntroducerIndex index(store);
  std::vector<std::string> names = {"", Gb(u8"张三丰李") + "AB"};
  for (const Record& r : records) names.push_back(r.name);
  size_t nonEmpty = 0;
  for (const std::string& name : names) {
    const std::vector<size_t> expected = downline::RowsIntroducedBy(store, name);
    EXPECT_EQ(index.RowsIntroducedBy(name), expected) << testsupport::Hex(name);
    nonEmpty += !expected.empty();
  }
  EXPECT_GT(nonEmpty, names.size() / 2);  // the table is not made of empty answers
}

// The introducers kept in a column for the lists beside the grid answer what a scan answers, also
// after every kind of change to the records: a column read from records that have changed since
// would show the wrong people.
TEST(IntroducerColumn, AgreesWithTheScanAfterEveryChange) {
  const std::vector<Record> records = RandomRecords(11, 300);
  data::RecordStore store;
  Fill(store, records);
  downline::IntroducerColumn column;
  std::vector<std::string> names = {"", "ANN"};
  for (size_t i = 0; i < records.size(); i += 7) names.push_back(records[i].name);
  const auto agree = [&](const char* after) {
    SCOPED_TRACE(after);
    for (const std::string& name : names)
      ASSERT_EQ(column.RowsIntroducedBy(store, name), downline::RowsIntroducedBy(store, name)) << testsupport::Hex(name);
  };
  agree("filled");
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"an introducer edited in place",
       [&] {
         store.SetRecNo(5);
         store.Edit();
         store.FieldByName(data::kFieldIntroducer).SetAsString(names[2]);
         store.Post();
       }},
      {"a name edited, the record moved",
       [&] {
         store.SetRecNo(9);
         store.Edit();
         store.FieldByName(data::kFieldName).SetAsString("zzz");
         store.Post();
       }},
      {"a record added before the others",
       [&] {
         store.Append();
         store.FieldByName(data::kFieldName).SetAsString("  ");
         store.FieldByName(data::kFieldIntroducer).SetAsString("Ann");
         store.Post();
       }},
      {"a record deleted",
       [&] {
         store.SetRecNo(3);
         store.Delete();
       }},
      {"records deleted in one pass", [&] { store.DeleteRecordsWhere([](size_t row) { return row % 5 == 0; }); }},
      {"the store filled again", [&] { Fill(store, RandomRecords(12, 200)); }},
  };
  for (const auto& change : changes) {
    change.change();
    agree(change.what);
  }
}

// On tangled records (many cycles, shared names, introducers found in several names) every tree
// holds exactly the people the rule reaches from its top, and marks exactly those on a cycle:
// checked against a plain search over the rule, person by person.
TEST(Downline, AgreesWithAPlainSearchOverTheRule) {
  const std::vector<Record> records = RandomRecords(11, 150);
  data::RecordStore store;
  Fill(store, records);
  // The people (distinct trimmed names; the records are all named) and whom each introduced.
  std::map<std::string, std::set<std::string>> introduced;
  for (size_t row = 0; row < records.size(); ++row) {
    const std::string name = publicfunction::Trim(store.TextAt(row, 0));
    introduced[name];
    for (const Record& r : records)
      if (downline::WasIntroducedBy(r.introducer, name)) introduced[name].insert(publicfunction::Trim(r.name));
  }
  const auto reach = [&](const std::string& from) {
    std::set<std::string> seen;
    std::vector<std::string> pending = {from};
    while (!pending.empty()) {
      const std::string p = pending.back();
      pending.pop_back();
      for (const std::string& q : introduced[p])
        if (seen.insert(q).second) pending.push_back(q);
    }
    return seen;  // holds `from` only when a cycle leads back
  };
  std::map<std::string, std::set<std::string>> reaches;
  for (const auto& [name, unused] : introduced) reaches[name] = reach(name);
  size_t cycles = 0;
  for (const auto& [top, below] : reaches) {
    SCOPED_TRACE(testsupport::Hex(top));
    const downline::Tree tree = downline::BuildDownline(store, top);
    std::set<std::string> shown;
    for (size_t v = 1; v < tree.nodes.size(); ++v) shown.insert(tree.nodes[v].name);
    std::set<std::string> expected = below;
    expected.erase(top);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(tree.Root().downline, expected.size());
    for (const downline::Node& node : tree.nodes) {
      const std::set<std::string>& from = reaches[node.name];
      bool onCycle = false;
      for (const std::string& other : from) onCycle |= other != node.name && reaches[other].count(node.name) > 0;
      EXPECT_EQ((node.marks & downline::kInCycle) != 0, onCycle) << testsupport::Hex(node.name);
      EXPECT_EQ((node.marks & downline::kSelfIntroduced) != 0, introduced[node.name].count(node.name) > 0)
          << testsupport::Hex(node.name);
      cycles += onCycle;
    }
  }
  EXPECT_GT(cycles, 0U);  // the records are tangled enough to try the marks
}

// A chain far deeper than any stack, closed into a ring: every level is walked once, everyone is
// on the cycle, and nobody is shown twice.
TEST(LongDownline, DeepRing) {
  constexpr int kCount = 30000;
  std::vector<Record> records;
  const auto name = [](int i) {
    std::string n = std::to_string(i);
    return "p" + std::string(6 - n.size(), '0') + n;  // fixed width: no name holds another
  };
  for (int i = 0; i < kCount; ++i) records.push_back({name(i), name(i == 0 ? kCount - 1 : i - 1)});
  data::RecordStore store;
  Fill(store, records);
  const downline::Tree tree = downline::BuildDownline(store, name(0));
  ASSERT_EQ(tree.nodes.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(tree.Root().downline, static_cast<size_t>(kCount - 1));
  EXPECT_EQ(tree.nodes.back().depth, static_cast<uint32_t>(kCount - 1));
  EXPECT_EQ(tree.nodes.back().name, name(kCount - 1));
  for (const downline::Node& node : tree.nodes) ASSERT_EQ(node.marks, downline::kInCycle) << node.name;
  EXPECT_EQ(tree.DisplayOrder().size(), static_cast<size_t>(kCount));
  // Opened, the ring is a chain: nobody on it is marked.
  ASSERT_TRUE(store.Locate(data::kFieldName, {name(0)}));
  store.Edit();
  store.FieldByName(data::kFieldIntroducer).Clear();
  store.Post();
  const downline::Tree chain = downline::BuildDownline(store, name(0));
  EXPECT_EQ(chain.Root().downline, static_cast<size_t>(kCount - 1));
  for (const downline::Node& node : chain.nodes) ASSERT_EQ(node.marks, 0) << node.name;
}

}  // namespace
