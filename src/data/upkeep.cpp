#include "upkeep.h"

#include "contactschema.h"
#include "datafile.h"
#include "error.h"
#include "filesystem.h"
#include "programfiles.h"
#include "textrules.h"

namespace data {

bool IsEmptyRecord(const RecordStore& store, size_t row) {
  for (const std::string* name : {&kFieldName, &kFieldPhone, &kFieldRemarks, &kFieldFeedback, &kFieldFollowUp}) {
    const auto field = store.FindField(*name);
    if (field && !publicfunction::IsBlank(store.TextAt(row, *field))) return false;
  }
  return true;
}

void PurgeEmptyRecords(RecordStore& store) {
  ControlsDisabledScope suspended(store);
  const std::string name = store.FieldByName(kFieldName).AsString();
  const std::string phone = store.FieldByName(kFieldPhone).AsString();
  store.First();  // posts an open record, so it is judged like the others
  store.DeleteRecordsWhere([&store](size_t row) { return IsEmptyRecord(store, row); });
  store.Locate(kFieldName + ";" + kFieldPhone, {name, phone});
}

std::vector<std::string> CompactDataFile(RecordStore& store, RecordStore& scratch, const std::string& programDir) {
  std::vector<std::string> failures;
  ControlsDisabledScope suspended(store);
  const std::string dataFile = InProgramDirectory(programDir, kDataFileName);
  const std::string scratchFile = InProgramDirectory(programDir, kScratchFileName);

  scratch.Close();
  if (platform::FileExists(dataFile)) {
    scratch.LoadFromFile(dataFile);  // only for the data file's structure
    scratch.EmptyDataSet();
  } else {
    // No data file yet (a first start) or it went away while the program ran: the records are
    // all in memory, and the store's own structure serves.
    scratch.CreateDataSet(store.FieldDefs());
  }

  const std::string name = store.FieldByName(kFieldName).AsString();
  store.First();
  const int count = store.RecordCount();
  // Where each field of the store goes in the scratch store; a field the data file lacks is an
  // error, as assigning it would be. Fields the store lacks stay empty.
  std::vector<size_t> targets;
  for (size_t f = 0; f < store.FieldCount(); ++f) targets.push_back(scratch.FieldByName(store.FieldName(f)).Index());
  std::vector<std::string> texts(scratch.FieldCount());
  for (int i = 0; i < count; ++i) {
    // Every value travels as text, so a time of day keeps no fraction of a second.
    for (size_t f = 0; f < targets.size(); ++f) texts[targets[f]] = store.Fields(f).AsString();
    scratch.AppendRecordFromTexts(texts);
    store.Next();
  }
  const std::string copied = scratch.SaveToBytes();
  bool scratchWritten = true;
  try {
    platform::WriteFileAtomic(scratchFile, copied);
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
    // Reloading writes the store to the data file first when it holds changes.
    if (scratchWritten)
      store.LoadFromFile(scratchFile);
    else
      store.LoadFromBytes(copied, scratchFile);
    store.SaveToFile(dataFile);
  } catch (const platform::Error&) {
    // The user goes back to the records, or tries again: on the person they were on.
    store.Locate(kFieldName, {name});
    throw;
  }
  store.Locate(kFieldName, {name});
  return failures;
}

}  // namespace data
