#include <gtest/gtest.h>

#include <functional>

#include "changejournal.h"
#include "contactschema.h"
#include "error.h"
#include "merge.h"
#include "recordsnapshot.h"
#include "recordstore.h"
#include "testsupport.h"
#include "upkeep.h"

using testsupport::Gb;

namespace {

using Snapshot = testsupport::RecordSnapshot;
const auto Take = testsupport::SnapshotOf;

class Journal : public ::testing::Test {
 public:
  Journal() { Reset(); }
  // Thirty people, and a journal that keeps its steps as the window's history does.
  void Reset() {
    journal_.reset();
    steps_.clear();
    namesakes_.clear();
    data::CreateContactStore(store_);
    for (int i = 0; i < 30; ++i)
      Add({{data::kFieldName, Gb(u8"人") + std::to_string(100 + i)},
           {data::kFieldPhone, "1380000" + std::to_string(1000 + i)},
           {data::kFieldRemarks, Gb(u8"第一行\r\n第二行 ") + std::to_string(i)},
           {data::kFieldBirthDate, "1980-05-0" + std::to_string(1 + i % 9)}});
    journal_ = std::make_unique<data::ChangeJournal>(store_, [this](data::ChangeStep step) {
      const auto namesake = step.changes.size() == 1 ? data::NamesakeOf(store_, step.changes[0]) : std::nullopt;
      namesakes_.push_back(namesake ? store_.TextAt(*namesake, *store_.FindField(data::kFieldPhone)) : "-");
      if (!steps_.empty() && data::JoinSteps(store_, steps_.back(), step)) return;
      steps_.push_back(std::move(step));
    });
  }
  void Add(const std::vector<std::pair<std::string, std::string>>& values) {
    store_.Append();
    for (const auto& [field, value] : values) store_.FieldByName(field).SetAsString(value);
    store_.Post();
  }
  void Go(const std::string& name) { ASSERT_TRUE(store_.Locate(data::kFieldName, {name})) << name; }
  void Set(const std::string& field, const std::string& value) {
    store_.Edit();
    store_.FieldByName(field).SetAsString(value);
    store_.Post();
  }
  std::string Current(const std::string& field) { return store_.FieldByName(field).AsString(); }

  data::RecordStore store_;
  std::vector<data::ChangeStep> steps_;
  std::vector<std::string> namesakes_;  // for each step told: the phone of the record whose name it took
  std::unique_ptr<data::ChangeJournal> journal_;
};

// Each kind of change, taken back and done again: every value of every record comes back exactly,
// whether a few records are put back one by one or many in one pass.
TEST_F(Journal, EveryKindOfStepIsTakenBackAndDoneAgainWhole) {
  struct Case {
    const char* what;
    std::function<void(Journal&)> act;
    size_t steps;
  };
  const std::vector<Case> cases = {
      {"a field posted", [](Journal& t) { t.Go(Gb(u8"人105")); t.Set(data::kFieldPhone, "999"); }, 1},
      {"a memo cleared", [](Journal& t) { t.Go(Gb(u8"人105")); t.store_.Edit(); t.store_.FieldByName(data::kFieldRemarks).Clear(); t.store_.Post(); }, 1},
      {"a rename that moves the record",
       [](Journal& t) { t.Go(Gb(u8"人101")); t.Set(data::kFieldName, Gb(u8"阿三")); }, 1},
      {"a record added", [](Journal& t) { t.Add({{data::kFieldName, Gb(u8"新人")}, {data::kFieldSex, Gb(u8"女")}}); }, 1},
      {"a record deleted", [](Journal& t) { t.Go(Gb(u8"人110")); t.store_.Delete(); }, 1},
      {"the last record deleted", [](Journal& t) { t.store_.Last(); t.store_.Delete(); }, 1},
      {"many records added and changed in one step (an import)",
       [](Journal& t) {
         const data::ChangeJournal::Step step(*t.journal_, Gb(u8"导入"));
         data::MergeByKey merge(t.store_);
         for (int i = 0; i < 40; ++i) {
           data::RecordStore& target = merge.Seek(Gb(u8"人") + std::to_string(90 + i), "");
           target.Edit();
           target.FieldByName(data::kFieldFeedback).SetAsString("feedback " + std::to_string(i));
           target.Post();
           merge.Posted();
         }
         merge.Flush();
       },
       1},
      {"many records deleted in one step",
       [](Journal& t) {
         const data::ChangeJournal::Step step(*t.journal_, Gb(u8"删除"));
         t.store_.DeleteRecordsWhere([](size_t row) { return row % 2 == 0; });
       },
       1},
      {"many renames in one step",
       [](Journal& t) {
         const data::ChangeJournal::Step step(*t.journal_, Gb(u8"改名"));
         for (int i = 0; i < 20; ++i) {
           t.Go(Gb(u8"人") + std::to_string(100 + i));
           t.Set(data::kFieldName, Gb(u8"乙") + std::to_string(i));
         }
       },
       1},
      {"one record changed, then deleted, in two steps",
       [](Journal& t) {
         t.Go(Gb(u8"人120"));
         t.Set(data::kFieldSpouse, Gb(u8"配偶"));
         t.store_.Delete();
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    const Snapshot before = Take(store_);
    c.act(*this);
    const Snapshot after = Take(store_);
    ASSERT_NE(after, before);
    ASSERT_EQ(steps_.size(), c.steps);
    for (auto s = steps_.rbegin(); s != steps_.rend(); ++s) data::TakeBack(store_, *s);
    EXPECT_EQ(Take(store_), before);
    for (const data::ChangeStep& s : steps_) data::DoAgain(store_, s);
    EXPECT_EQ(Take(store_), after);
    for (auto s = steps_.rbegin(); s != steps_.rend(); ++s) data::TakeBack(store_, *s);
    EXPECT_EQ(Take(store_), before);
    EXPECT_TRUE(store_.HasUnsavedChanges());
  }
}

// A record brought back keeps its identity, so steps made before it was deleted still find it,
// and the record a step brings back is the current one.
TEST_F(Journal, StepsBeforeADeletionStillFindTheRecordItBringsBack) {
  Go(Gb(u8"人107"));
  Set(data::kFieldPhone, "111");
  Set(data::kFieldName, Gb(u8"甲"));
  store_.Delete();
  ASSERT_EQ(steps_.size(), 3u);
  EXPECT_EQ(steps_[2].name, Gb(u8"删除 甲"));
  data::TakeBack(store_, steps_[2]);
  EXPECT_EQ(Current(data::kFieldName), Gb(u8"甲"));
  data::TakeBack(store_, steps_[1]);
  EXPECT_EQ(Current(data::kFieldName), Gb(u8"人107"));
  data::TakeBack(store_, steps_[0]);
  EXPECT_EQ(Current(data::kFieldPhone), "13800001007");
  EXPECT_EQ(store_.RecordCount(), 30);
  // New records never take the identity of one that can come back.
  Add({{data::kFieldName, Gb(u8"丙")}});
  data::DoAgain(store_, steps_[0]);
  data::DoAgain(store_, steps_[1]);
  data::DoAgain(store_, steps_[2]);
  EXPECT_FALSE(store_.Locate(data::kFieldName, {Gb(u8"甲")}));
  EXPECT_TRUE(store_.Locate(data::kFieldName, {Gb(u8"丙")}));
  EXPECT_EQ(store_.RecordCount(), 30);
}

TEST_F(Journal, StepsAreNamedForWhatTheUserDid) {
  Go(Gb(u8"人103"));
  Set(data::kFieldPhone, "1");
  store_.Delete();
  Add({{data::kFieldName, Gb(u8"  赵六 ")}});
  store_.Edit();  // posting an unchanged record changes nothing
  store_.Post();
  {
    data::ChangeJournal::Step step(*journal_, Gb(u8"更新数据"));
    Go(Gb(u8"人104"));
    Set(data::kFieldPhone, "2");
    Go(Gb(u8"人105"));
    Set(data::kFieldPhone, "3");
    EXPECT_EQ(step.ChangeCount(), 2u);
    step.Rename(Gb(u8"更新数据 2 人"));
  }
  { const data::ChangeJournal::Step empty(*journal_, Gb(u8"什么也没做")); }
  std::vector<std::string> names;
  for (const auto& s : steps_) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{Gb(u8"修改 人103"), Gb(u8"删除 人103"), Gb(u8"添加 赵六"),
                                             Gb(u8"更新数据 2 人")}));
}

// Add puts in a record without a name; the post that names it makes one step of the two.
TEST_F(Journal, AnAddedRecordAndItsFirstContentAreOneStep) {
  store_.Append();
  store_.FieldByName(data::kFieldIntroducer).SetAsString(Gb(u8"人100"));
  store_.Post();
  Set(data::kFieldName, Gb(u8"新来的"));
  Set(data::kFieldPhone, "123");  // a later change of the same record is a step of its own
  ASSERT_EQ(steps_.size(), 2u);
  EXPECT_EQ(steps_[0].name, Gb(u8"添加 新来的"));
  data::TakeBack(store_, steps_[1]);
  data::TakeBack(store_, steps_[0]);
  EXPECT_EQ(store_.RecordCount(), 30);
  EXPECT_FALSE(store_.Locate(data::kFieldName, {Gb(u8"新来的")}));
}

TEST_F(Journal, UnrecordedWorkAndLoadsMakeNoSteps) {
  Add({});  // an empty record, which the purge removes
  ASSERT_EQ(steps_.size(), 1u);
  {
    const data::ChangeJournal::Unrecorded purge(*journal_);
    data::PurgeEmptyRecords(store_);
  }
  EXPECT_EQ(steps_.size(), 1u);
  EXPECT_EQ(store_.RecordCount(), 30);

  // After a load the identities name other records: nothing is put back over them.
  testsupport::TempDir dir;
  const std::string file = dir.File("t.cds");
  store_.SaveToFile(file);
  store_.LoadFromFile(file);
  const Snapshot loaded = Take(store_);
  EXPECT_THROW(data::TakeBack(store_, steps_[0]), platform::Error);
  EXPECT_EQ(Take(store_), loaded);
}

// A record given a name another record bears is told, as it happens, with that other record.
TEST_F(Journal, ANameAnotherRecordBearsIsFoundAsTheChangeIsTold) {
  Add({{data::kFieldName, Gb(u8"人105")}});     // a second 人105
  Add({{data::kFieldName, Gb(u8"新人")}});      // a name nobody has
  Add({{data::kFieldName, "  "}});              // no name
  Go(Gb(u8"人106"));
  Set(data::kFieldName, Gb(u8"人107"));         // renamed to a name another bears
  Set(data::kFieldPhone, "1");                  // its name stays: nothing to tell
  EXPECT_EQ(namesakes_, (std::vector<std::string>{"13800001005", "-", "-", "13800001007", "-"}));
}

}  // namespace
