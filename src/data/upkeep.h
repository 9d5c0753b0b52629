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

// Rewrites the data file: the records of store pass through the text form of every value (a
// date-time loses its fraction of a second), as copying them field by field as text into scratch
// would; scratch takes its structure from the data file on disk (its header and field
// descriptors), or from store when there is no data file. The records are written to "k.cds" and
// then to the data file, and the current name is located again. Until the data file is written
// nothing touches it, so an error before leaves the file as it was.
//
// When scratch's structure is store's own, the trip is made on store's records in place and one
// packet goes to both files; scratch then stays open with that structure and no records (nothing
// reads it after the close, and a second copy of every record would double the memory of a
// close). Otherwise the records are copied as text into scratch, which keeps them, and store is
// reloaded from the copy, which writes store to its own file first when it holds changes.
//
// The data file being replaced is kept in the backup folder first. A scratch copy or a backup
// that cannot be written does not stop the data file being written: their failures are
// returned, for the caller to report. A data file that cannot be written throws, and the store
// then holds the records it held (or their copies through the text form), so the write can be
// tried again.
std::vector<std::string> CompactDataFile(RecordStore& store, RecordStore& scratch, const std::string& programDir);

}  // namespace data
