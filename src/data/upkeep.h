#pragma once
// Record upkeep: removing empty records before Save and Add, and rewriting the data file through
// the scratch store when the main window closes.

#include <string>
#include <vector>

#include "recordstore.h"

namespace data {

// A record counts as empty when "姓名", "电话", "备注", "反馈" and "跟进记录" are all blank.
bool IsEmptyRecord(const RecordStore& store, size_t row);

// Deletes every empty record (posting an open one first), then makes current the first record
// whose "姓名" and "电话" equal those of the record that was current, or the last record when
// none does. The display is suspended throughout.
void PurgeEmptyRecords(RecordStore& store);

// Rewrites the data file: every record of store is copied field by field, as text, into scratch
// (which takes its structure from the data file on disk, or from store when there is no data
// file), scratch is written to "k.cds", store is
// reloaded from it and written to the data file, and the current name is located again. Until the
// reload nothing touches the data file, so an error before it leaves the file as it was.
//
// The data file being replaced is kept in the backup folder first. A scratch copy or a backup
// that cannot be written does not stop the data file being written: their failures are
// returned, for the caller to report. A data file that cannot be written throws, and the store
// then holds the records it held (or their copies through the text form), so the write can be
// tried again.
std::vector<std::string> CompactDataFile(RecordStore& store, RecordStore& scratch, const std::string& programDir);

}  // namespace data
