#pragma once
// Merging the data files of the update folder into the record store.

#include <string>

#include "recordstore.h"

namespace data {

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

}  // namespace data
