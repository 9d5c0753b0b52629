#include "merge.h"

#include <optional>

#include "contactschema.h"
#include "error.h"
#include "fieldtext.h"
#include "programfiles.h"
#include "publicfunction.h"

namespace data {

namespace {

// The text a field of the store holds after being set to text: cut to its width, in its form.
// The key of an update record is compared as it will be stored, or a name longer than the store's
// field would never find the record it was stored as, and every merge would add it again.
std::string AsStoredIn(const FieldDef& field, std::string_view text) {
  const std::optional<std::string> value = TextToValue(field, text);
  return value ? ValueToText(field, *value) : std::string();
}

// Merges the records of one file (already in scratch) into store.
void MergeFile(RecordStore& store, RecordStore& scratch) {
  const Field updateName = scratch.FieldByName(kFieldName);
  const Field updateIntroducer = scratch.FieldByName(kFieldIntroducer);
  // Where each field of the update file goes; the first field the store lacks stops the merge,
  // after the fields before it have been stored for the first record.
  std::vector<size_t> targets;
  std::optional<std::string> missing;
  for (size_t f = 0; f < scratch.FieldCount() && !missing; ++f) {
    if (const auto target = store.FindField(scratch.FieldName(f)))
      targets.push_back(*target);
    else
      missing = scratch.FieldName(f);
  }

  MergeByKey merge(store);
  try {
    scratch.First();
    const int count = scratch.RecordCount();
    for (int i = 0; i < count; ++i) {
      RecordStore& target = merge.Seek(updateName.AsString(), updateIntroducer.AsString());
      for (size_t f = 0; f < targets.size(); ++f) {
        target.Edit();
        target.Fields(targets[f]).SetAsString(scratch.Fields(f).AsString());
        target.Post();
      }
      merge.Posted();
      if (missing) throw platform::Error("Field '" + *missing + "' not found");
      scratch.Next();
    }
  } catch (...) {
    merge.Flush();
    throw;
  }
  merge.Flush();
}

}  // namespace

MergeByKey::MergeByKey(RecordStore& store)
    : store_(store),
      nameField_(store.FieldDefs()[store.FieldByName(kFieldName).Index()]),
      introducerField_(store.FieldDefs()[store.FieldByName(kFieldIntroducer).Index()]) {
  added_.CreateDataSet(store.FieldDefs());  // no index: new records stay where they were appended
}

RecordStore& MergeByKey::Seek(std::string_view name, std::string_view introducer) {
  key_ = {AsStoredIn(nameField_, name), AsStoredIn(introducerField_, introducer)};
  appended_ = false;
  target_ = &store_;
  if (store_.Locate(kFieldName + ";" + kFieldIntroducer, {key_.first, key_.second})) return store_;
  target_ = &added_;
  if (const auto it = addedByKey_.find(key_); it != addedByKey_.end()) {
    added_.SetRecNo(it->second);
  } else {
    added_.Append();
    appended_ = true;
  }
  return added_;
}

void MergeByKey::Posted() {
  if (target_ == &added_) addedByKey_.emplace(key_, added_.RecNo());
}

void MergeByKey::Flush() {
  // The new records move into the store rather than being copied: with both copies and the keys
  // beside them, an import of a large sheet needed twice what the records take.
  addedByKey_.clear();
  store_.TakeRecordsFrom(added_);
  target_ = nullptr;
  appended_ = false;
}

void MergeUpdateFolder(RecordStore& store, RecordStore& scratch, const std::string& programDir) {
  ControlsDisabledScope suspended(store);
  for (const std::string& file : UpdateFiles(programDir)) {
    try {
      scratch.Close();
      scratch.LoadFromFile(file);
      MergeFile(store, scratch);
      scratch.Close();
    } catch (const platform::Error& e) {
      // The user has to know which of the update files to look at. Errors of reading it name it
      // already; a field the store lacks or a value that is no date does not.
      if (e.Message().find(file) != std::string::npos) throw;
      throw platform::Error(publicfunction::Gb(u8"更新文件 \"") + file + "\": " + e.Message(), e.Cause());
    }
  }
  store.First();
}

std::vector<std::string> UpdateFiles(const std::string& programDir) {
  const std::string listing =
      publicfunction::ListDirectoryFiles(InProgramDirectory(programDir, kUpdateDirName), false);
  std::vector<std::string> files;
  for (size_t start = 0, end; (end = listing.find("\r\n", start)) != std::string::npos; start = end + 2)
    files.push_back(listing.substr(start, end - start));
  return files;
}

}  // namespace data
