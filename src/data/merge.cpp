#include "merge.h"

#include <map>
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

// Merges the records of one file (already in scratch) into store. New records gather in a
// separate store first and join the record order in one pass at the end, so a large update file
// does not shift the whole store once per new record.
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

  const FieldDef& storeName = store.FieldDefs()[store.FieldByName(kFieldName).Index()];
  const FieldDef& storeIntroducer = store.FieldDefs()[store.FieldByName(kFieldIntroducer).Index()];

  RecordStore added;
  added.CreateDataSet(store.FieldDefs());
  std::map<std::pair<std::string, std::string>, int> addedByKey;  // stored name and introducer -> RecNo
  const auto flush = [&] { store.InsertRecordsFrom(added); };

  try {
    scratch.First();
    const int count = scratch.RecordCount();
    for (int i = 0; i < count; ++i) {
      const std::pair<std::string, std::string> key{AsStoredIn(storeName, updateName.AsString()),
                                                    AsStoredIn(storeIntroducer, updateIntroducer.AsString())};
      RecordStore* target = &store;
      if (!store.Locate(kFieldName + ";" + kFieldIntroducer, {key.first, key.second})) {
        target = &added;
        if (const auto it = addedByKey.find(key); it != addedByKey.end()) {
          added.SetRecNo(it->second);
        } else {
          added.Append();
        }
      }
      for (size_t f = 0; f < targets.size(); ++f) {
        target->Edit();
        target->Fields(targets[f]).SetAsString(scratch.Fields(f).AsString());
        target->Post();
      }
      if (target == &added) addedByKey.emplace(key, added.RecNo());
      if (missing) throw platform::Error("Field '" + *missing + "' not found");
      scratch.Next();
    }
  } catch (...) {
    flush();
    throw;
  }
  flush();
}

}  // namespace

void MergeUpdateFolder(RecordStore& store, RecordStore& scratch, const std::string& programDir) {
  ControlsDisabledScope suspended(store);
  const std::string folder = InProgramDirectory(programDir, kUpdateDirName);
  const std::string listing = publicfunction::ListDirectoryFiles(folder, false);
  for (size_t start = 0, end; (end = listing.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string file = listing.substr(start, end - start);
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

}  // namespace data
