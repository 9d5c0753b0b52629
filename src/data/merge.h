#pragma once
// Merging the data files of the update folder into the record store.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recordstore.h"

namespace data {

// Where a record goes when records come in from elsewhere: to the store's record with the same
// "姓名" and "介绍人" (exact text, taken as the store's fields will hold it: cut to their width,
// in their form), otherwise to a new record. New records gather in a store of their own and join
// the store's record order in one pass (Flush), so many new records do not shift the whole store
// once each; a later record with the key of a new one finds that new one.
class MergeByKey {
 public:
  explicit MergeByKey(RecordStore& store);
  MergeByKey(const MergeByKey&) = delete;
  MergeByKey& operator=(const MergeByKey&) = delete;

  // Makes the record for this name and introducer current and returns the store that holds it:
  // the store itself when it has one, otherwise the store of new records, with a record appended
  // (open, not yet posted) for a key not seen before.
  RecordStore& Seek(std::string_view name, std::string_view introducer);
  // Whether the record of the last Seek is the store's own (as against a new one, including one
  // a Seek before added).
  bool FoundInStore() const { return target_ == &store_; }
  // Whether the last Seek appended a new record.
  bool Appended() const { return appended_; }
  // Call once the record of the last Seek has been posted: a new one is then found by its key.
  void Posted();
  // Adds the new records to the store, in one pass. Seek goes on working afterwards and then
  // finds them in the store.
  void Flush();

 private:
  RecordStore& store_;
  const FieldDef nameField_;
  const FieldDef introducerField_;
  RecordStore added_;
  std::map<std::pair<std::string, std::string>, int> addedByKey_;  // stored name and introducer -> RecNo
  std::pair<std::string, std::string> key_;
  RecordStore* target_ = nullptr;
  bool appended_ = false;
};

// Every file of the update folder (never a folder, whatever its name) is read as a data file, in
// listing order, through scratch. Each of its records is matched by "姓名" and "介绍人" (exact
// text, taken as the store's fields will hold it: cut to their width) against the store, records
// added earlier in the merge included; a match has every field of the update file overwritten
// with the update record's text, anything else is added. So merging the same files again adds
// nothing. Fields travel as text, one post per field. The first record is current afterwards.
// Nothing is written to disk. A file that cannot be read, a field the store lacks or a value the
// field does not take stops the merge with the store's error, which names the update file; what
// was merged before it stays.
void MergeUpdateFolder(RecordStore& store, RecordStore& scratch, const std::string& programDir);

// The files the merge reads, in its order: every entry of the update folder that is not a folder.
std::vector<std::string> UpdateFiles(const std::string& programDir);

}  // namespace data
