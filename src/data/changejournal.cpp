/*
 * Groups the record store's change notices into steps that can be taken back and done again. The
 * journal registers as the store's change sink on construction and removes itself on destruction.
 * A change that arrives while no Step lives goes straight to stepDone_ as a step of its own. While
 * Steps live, changes gather in open_, one per record id, and the outermost Step hands them on
 * when it ends. Unrecorded scopes drop changes entirely. TakeBack and DoAgain refuse a step whose
 * generation no longer matches the store.
 */
#include "changejournal.h"

#include "contactschema.h"
#include "error.h"
#include "gbtext.h"
#include "textrules.h"

namespace data {

using publicfunction::Gb;

ChangeJournal::ChangeJournal(RecordStore& store, std::function<void(ChangeStep)> stepDone)
    : store_(store), stepDone_(std::move(stepDone)) {
  store_.SetChangeSink(this);
}

ChangeJournal::~ChangeJournal() { store_.SetChangeSink(nullptr); }

void ChangeJournal::RecordChanged(RecordChange change) {
  // This is checked before depth_, so changes made inside an Unrecorded that is nested in a Step
  // never reach that step.
  if (unrecorded_ > 0) return;
  if (depth_ > 0) {
    // The map's value is the slot the change will take in open_.changes. A record posted again
    // keeps its first before and only has its after replaced: a merge that posts record 7 three
    // times leaves one change, from the first post's before to the third post's after.
    const auto [at, first] = openChanges_.try_emplace(change.id, open_.changes.size());
    if (first)
      open_.changes.push_back(std::move(change));
    else
      open_.changes[at->second].after = std::move(change.after);
    return;
  }
  // A lone change is named by NameOfChange and stamped with the store's generation at the moment
  // it is handed on.
  ChangeStep step{NameOfChange(store_, change), {}, store_.Generation()};
  step.changes.push_back(std::move(change));
  stepDone_(std::move(step));
}

ChangeJournal::Step::Step(ChangeJournal& journal, std::string name) : journal_(journal) {
  // Only the outermost Step opens the step, so its name and the generation taken now are the ones
  // kept; the names of inner Steps are dropped.
  if (journal_.depth_++ == 0) journal_.open_ = ChangeStep{std::move(name), {}, journal_.store_.Generation()};
}

ChangeJournal::Step::~Step() {
  // Inner Steps only unwind the depth; nothing is handed on until the outermost Step ends.
  if (--journal_.depth_ > 0) return;
  ChangeStep step = std::move(journal_.open_);
  // The moved-from open_ is reset, and the index map is cleared, so the next step starts empty
  // with slot numbers from zero.
  journal_.open_ = ChangeStep();
  journal_.openChanges_.clear();
  // A step that changed nothing is dropped and never reaches stepDone_.
  if (!step.changes.empty()) journal_.stepDone_(std::move(step));
}

void ChangeJournal::Step::Rename(std::string name) {
  // This takes effect only when a single Step is open; a rename made while Steps are nested is
  // ignored.
  if (journal_.depth_ == 1) journal_.open_.name = std::move(name);
}

// Counts the distinct records in the whole open step, including those changed under outer or inner
// Steps.
size_t ChangeJournal::Step::ChangeCount() const { return journal_.open_.changes.size(); }

namespace {

// A step joined by JoinSteps holds several changes of one record. Walking back from last to first
// puts the earliest before at the end of the list, and walking forward puts the latest after
// there.
void Restore(RecordStore& store, const ChangeStep& step, bool back) {
  if (step.generation != store.Generation())
    throw platform::Error(Gb(u8"记录已经重新载入, 这一步无法再撤销或重做。"));
  std::vector<std::pair<uint64_t, std::optional<std::string>>> contents;
  contents.reserve(step.changes.size());
  if (back) {
    for (auto c = step.changes.rbegin(); c != step.changes.rend(); ++c) contents.emplace_back(c->id, c->before);
  } else {
    for (const RecordChange& c : step.changes) contents.emplace_back(c.id, c.after);
  }
  store.RestoreRecords(contents);
  // The user sees what came back: the first record of the step that is there.
  for (const RecordChange& c : step.changes) {
    // A record the restore removed, one with no content on this side, is skipped when choosing
    // what becomes current.
    if (!(back ? c.before : c.after)) continue;
    const RecordStore::Bookmark mark{c.id, 0};
    // The first record in step order, not restore order, with a valid bookmark becomes current;
    // when there is none, the current position stays as it was.
    if (store.BookmarkValid(mark)) {
      store.GotoBookmark(mark);
      return;
    }
  }
}

}  // namespace

std::string NameInContent(const RecordStore& store, const std::optional<std::string>& content) {
  const std::optional<size_t> field = store.FindField(kFieldName);
  // Returns an empty name both for a record that does not exist and for a store without a "姓名"
  // field.
  if (!content || !field) return std::string();
  return publicfunction::Trim(store.TextOfContent(*content, *field));
}

void TakeBack(RecordStore& store, const ChangeStep& step) { Restore(store, step, true); }
void DoAgain(RecordStore& store, const ChangeStep& step) { Restore(store, step, false); }

std::string NameOfChange(const RecordStore& store, const RecordChange& change) {
  // A deletion has no after, so it is named from before. For example, before holding 张三 and after
  // empty gives "删除 张三".
  std::string name = NameInContent(store, change.after ? change.after : change.before);
  if (name.empty()) name = Gb(change.before ? u8"无姓名的记录" : u8"新记录");
  const char8_t* verb = !change.before ? u8"添加 " : !change.after ? u8"删除 " : u8"修改 ";
  return Gb(verb) + name;
}

std::optional<size_t> NamesakeOf(const RecordStore& store, const RecordChange& change) {
  const std::optional<size_t> field = store.FindField(kFieldName);
  if (!field || !change.after) return std::nullopt;
  // This compares the raw stored text, not the trimmed name that NameInContent returns.
  const std::string name = store.TextOfContent(*change.after, *field);
  if (publicfunction::IsBlank(name) || (change.before && store.TextOfContent(*change.before, *field) == name))
    return std::nullopt;
  return store.FindRecord(kFieldName, {name});
}

bool JoinSteps(const RecordStore& store, ChangeStep& step, const ChangeStep& next) {
  // Step must be exactly one change, with the same generation as next; the addition itself must
  // have no before and a blank name.
  if (step.changes.size() != 1 || next.changes.empty() || step.generation != next.generation) return false;
  const RecordChange& added = step.changes.front();
  if (added.before || !NameInContent(store, added.after).empty()) return false;
  for (const RecordChange& c : next.changes)
    if (c.id != added.id || !c.before || !c.after) return false;
  step.changes.insert(step.changes.end(), next.changes.begin(), next.changes.end());
  // The name comes from a made-up addition whose content is the last after, so it reads as "添加 "
  // plus the name the record finally got.
  step.name = NameOfChange(store, {added.id, std::nullopt, step.changes.back().after});
  return true;
}

}  // namespace data
