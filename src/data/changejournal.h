#pragma once
// What the user changed in the records, in steps that can be taken back and done again. Each
// post, deletion or addition is a step of its own; work on many records at once (an import, a
// merge) is one step with the name its caller gives it. A step holds the contents of the records
// it touched before and after, in the store's own form, so taking it back gives every value back
// exactly, and a record it brings back has the identity it had, which later steps name.
//
// Steps hold whole records: a step of an import of 100,000 people holds them twice (before and
// after). Its owner decides how many steps are kept.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "recordstore.h"

namespace data {

struct ChangeStep {
  std::string name;                   // GB18030, as the user reads it: "删除 张三", "导入 3 人"
  std::vector<RecordChange> changes;  // one for each record, in the order first changed
  uint64_t generation = 0;            // the store's (see RecordStore::Generation)
};

class ChangeJournal : private RecordChangeSink {
 public:
  // Listens to the store's changes from now on until it is destroyed; every finished step with
  // at least one change goes to stepDone, which must not change the store.
  ChangeJournal(RecordStore& store, std::function<void(ChangeStep)> stepDone);
  ~ChangeJournal() override;
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;

  // While one lives, the changes made are one step with this name (when steps nest, the outermost
  // one is the step). The step is handed on when it ends, also when an error ends it: what was
  // done before the error stays done, and can be taken back.
  class Step {
   public:
    Step(ChangeJournal& journal, std::string name);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    // For a name that depends on what the work did ("更新数据 12 人").
    void Rename(std::string name);
    size_t ChangeCount() const;

   private:
    ChangeJournal& journal_;
  };

  // While one lives, changes belong to no step: work that need not be taken back (the purge of
  // empty records). Changes made before it, and pending text, must be posted before it begins.
  class Unrecorded {
   public:
    explicit Unrecorded(ChangeJournal& journal) : journal_(journal) { ++journal_.unrecorded_; }
    ~Unrecorded() { --journal_.unrecorded_; }
    Unrecorded(const Unrecorded&) = delete;
    Unrecorded& operator=(const Unrecorded&) = delete;

   private:
    ChangeJournal& journal_;
  };

 private:
  void RecordChanged(RecordChange change) override;
  RecordStore& store_;
  std::function<void(ChangeStep)> stepDone_;
  int depth_ = 0;
  int unrecorded_ = 0;
  ChangeStep open_;
  // Where each record of the open step has its change: a merge posts a record once per field,
  // and the step keeps one change per record, from its first content to its last.
  std::unordered_map<uint64_t, size_t> openChanges_;
};

// Puts the step's records back as they were before it (TakeBack) or after it (DoAgain). The
// step's first record that exists afterwards becomes current. Throws platform::Error when the
// store has been loaded anew since the step: its records are other records now.
void TakeBack(RecordStore& store, const ChangeStep& step);
void DoAgain(RecordStore& store, const ChangeStep& step);

// The "姓名" a record's content holds, trimmed; "" for none.
std::string NameInContent(const RecordStore& store, const std::optional<std::string>& content);

// The name of a step of one change: "添加 张三", "修改 张三", "删除 张三".
std::string NameOfChange(const RecordStore& store, const RecordChange& change);

// A change that gives a record a name (as stored) another record bears already: the row of the
// first such record. Asked while the store is being told the change, before it takes it, or of a
// store without the changed record. Nothing for a blank name, or a name the record had before.
std::optional<size_t> NamesakeOf(const RecordStore& store, const RecordChange& change);

// Add puts a new record in before its name is typed, and the post that gives it a name follows:
// for the user that is one addition. Joins next onto step when step added a record without a
// name and next changed only that record; step is then named for the name it got. True when
// joined.
bool JoinSteps(const RecordStore& store, ChangeStep& step, const ChangeStep& next);

}  // namespace data
