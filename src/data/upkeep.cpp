#include "upkeep.h"

#include <algorithm>
#include <cstdint>

#include "contactschema.h"
#include "datafile.h"
#include "error.h"
#include "filesystem.h"
#include "programfiles.h"
#include "textrules.h"

namespace data {

namespace {

// The fields that decide whether a record is empty, found once for a scan.
std::vector<size_t> EmptinessFields(const RecordStore& store) {
  std::vector<size_t> fields;
  for (const std::string* name : {&kFieldName, &kFieldPhone, &kFieldRemarks, &kFieldFeedback, &kFieldFollowUp})
    if (const auto field = store.FindField(*name)) fields.push_back(*field);
  return fields;
}

bool IsEmptyRecord(const RecordStore& store, size_t row, const std::vector<size_t>& fields) {
  for (const size_t field : fields) {
    // Text fields are looked at where they lie; a field of another type only in a foreign file.
    const bool blank = store.IsTextField(field) ? publicfunction::IsBlank(store.TextViewAt(row, field))
                                                : publicfunction::IsBlank(store.TextAt(row, field));
    if (!blank) return false;
  }
  return true;
}

bool SameFields(const std::vector<FieldDef>& a, const std::vector<FieldDef>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].descriptor != b[i].descriptor) return false;
  return true;
}

// The field descriptors of a data file. They stand at its start: a data file of a million
// contacts is read for its first few kilobytes, and in full only when the descriptors do not end
// there (or the start does not read).
std::vector<FieldDef> DataFileStructure(const std::string& dataFile) {
  constexpr size_t kStart = 64 * 1024;
  const std::string start = platform::ReadFileStart(dataFile, kStart);
  if (start.size() < kStart) return DecodePacketFields(start, dataFile);
  try {
    return DecodePacketFields(start, dataFile);
  } catch (const platform::Error&) {
    return DecodePacketFields(platform::ReadWholeFile(dataFile), dataFile);
  }
}

// Writes `to` atomically with the bytes of `from`, read piece by piece. False, with `to`
// untouched, when `from` cannot be read whole (or changes size while it is read); a failure to
// write `to` throws.
bool CopyWholeFileAtomic(const std::string& from, const std::string& to) {
  bool unreadable = false;
  try {
    platform::WriteFileAtomic(to, [&](const platform::ByteSink& write) {
      try {
        platform::FileReader reader(from);
        std::string piece(4 << 20, '\0');
        uint64_t copied = 0;
        while (const size_t got = reader.Read(piece.data(), piece.size())) {
          write(std::string_view(piece.data(), got));
          copied += got;
        }
        if (copied != reader.Size()) throw platform::Error(from, platform::ErrorCause::BadContent);
      } catch (const platform::Error&) {
        unreadable = true;
        throw;
      }
    });
  } catch (const platform::Error&) {
    if (unreadable) return false;
    throw;
  }
  return true;
}

}  // namespace

bool IsEmptyRecord(const RecordStore& store, size_t row) { return IsEmptyRecord(store, row, EmptinessFields(store)); }

void PurgeEmptyRecords(RecordStore& store) {
  ControlsDisabledScope suspended(store);
  const std::string name = store.FieldByName(kFieldName).AsString();
  const std::string phone = store.FieldByName(kFieldPhone).AsString();
  store.First();  // posts an open record, so it is judged like the others
  const std::vector<size_t> fields = EmptinessFields(store);
  // A record that was not empty stays so until it is posted again: after the first look at every
  // record, only those posted since are looked at (a Save after typing one person in does not
  // read a million records).
  if (const std::optional<std::vector<size_t>> posted = store.RowsPostedSinceLookedAt()) {
    std::vector<size_t> empty;
    for (const size_t row : *posted)
      if (IsEmptyRecord(store, row, fields)) empty.push_back(row);
    if (!empty.empty())
      store.DeleteRecordsWhere([&](size_t row) { return std::binary_search(empty.begin(), empty.end(), row); });
  } else {
    store.DeleteRecordsWhere([&](size_t row) { return IsEmptyRecord(store, row, fields); });
  }
  store.MarkAllLookedAt();
  store.Locate(kFieldName + ";" + kFieldPhone, {name, phone});
}

std::vector<std::string> CompactDataFile(RecordStore& store, RecordStore& scratch, const std::string& programDir) {
  std::vector<std::string> failures;
  ControlsDisabledScope suspended(store);
  const std::string dataFile = InProgramDirectory(programDir, kDataFileName);
  const std::string scratchFile = InProgramDirectory(programDir, kScratchFileName);

  // The scratch store takes the data file's structure, from its header and field descriptors; its
  // records are not needed. Without a data file (a first start, or it went away while the
  // program ran) the records are all in memory, and the store's own structure serves.
  scratch.Close();
  scratch.CreateDataSet(platform::FileExists(dataFile) ? DataFileStructure(dataFile) : store.FieldDefs());

  const std::string name = store.FieldByName(kFieldName).AsString();
  store.First();

  // Every value travels as text, so a time of day keeps no fraction of a second. When the copy
  // would have the store's own fields in the store's own order, and reloading it would write
  // nothing but the data file, that trip is made on the store's records where they are: only the
  // values it changes are touched, and one packet is written to both files.
  const bool sameOrder = scratch.IndexFieldNames().empty() || scratch.IndexFieldNames() == store.IndexFieldNames();
  const bool reloadWritesElsewhere =
      store.HasUnsavedChanges() && !store.FileName().empty() && store.FileName() != dataFile;
  if (SameFields(scratch.FieldDefs(), store.FieldDefs()) && sameOrder && !reloadWritesElsewhere &&
      store.TripValuesThroughText()) {
    // The packet is made once, written to the scratch file as it is made, and the data file gets
    // the scratch file's bytes back, as the reload from it would give them: neither is held whole
    // in memory beside the records.
    bool scratchWritten = true;
    try {
      store.SaveToFile(scratchFile);
    } catch (const platform::Error& e) {
      // The scratch file is a copy nobody reads; the records still reach the data file.
      failures.push_back(e.Message());
      scratchWritten = false;
    }
    try {
      BackUpDataFile(programDir);
    } catch (const platform::Error& e) {
      failures.push_back(e.Message());
    }
    try {
      if (!scratchWritten || !CopyWholeFileAtomic(scratchFile, dataFile)) store.SaveToFile(dataFile);
    } catch (const platform::Error&) {
      // The user goes back to the records, or tries again: on the person they were on.
      store.Locate(kFieldName, {name});
      throw;
    }
    store.MarkSaved();  // as reloaded from the scratch file and written
    store.Locate(kFieldName, {name});
    return failures;
  }

  // Otherwise every record is copied field by field as text into the scratch store, which is
  // written to the scratch file and loaded back into the store.
  // Where each field of the store goes in the scratch store; a field the data file lacks is an
  // error, as assigning it would be. Fields the store lacks stay empty.
  const int count = store.RecordCount();
  std::vector<size_t> targets;
  for (size_t f = 0; f < store.FieldCount(); ++f) targets.push_back(scratch.FieldByName(store.FieldName(f)).Index());
  std::vector<std::string> texts(scratch.FieldCount());
  for (int i = 0; i < count; ++i) {
    for (size_t f = 0; f < targets.size(); ++f) texts[targets[f]] = store.Fields(f).AsString();
    scratch.AppendRecordFromTexts(texts);
    store.Next();
  }
  const std::string copied = scratch.SaveToBytes();
  bool scratchWritten = true;
  try {
    platform::WriteFileAtomic(scratchFile, copied);
  } catch (const platform::Error& e) {
    failures.push_back(e.Message());
    scratchWritten = false;
  }

  try {
    BackUpDataFile(programDir);
  } catch (const platform::Error& e) {
    failures.push_back(e.Message());
  }
  try {
    // Reloading writes the store to its file first when it holds changes.
    if (scratchWritten)
      store.LoadFromFile(scratchFile);
    else
      store.LoadFromBytes(copied, scratchFile);
    store.SaveToFile(dataFile);
  } catch (const platform::Error&) {
    store.Locate(kFieldName, {name});
    throw;
  }
  store.Locate(kFieldName, {name});
  return failures;
}

}  // namespace data
