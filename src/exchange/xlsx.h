#pragma once
// Contacts as an Excel workbook (.xlsx), written with libxlsxwriter.

#include <string>
#include <vector>

namespace data {
class RecordStore;
}

namespace exchange {

// One sheet "联系人": a header row of the field names in their order, then a row for each record
// of rows. Every cell is text, so a telephone number keeps its leading zero and a date shows as
// the program writes it ("1990-05-01"); the cells are formatted as text, so one typed over in
// Excel stays text too. A line break in a value is written as LF, as Excel writes one. Written
// through a temporary file and then atomically (platform::WriteFileAtomic); throws
// platform::Error naming the path.
void WriteXlsxFile(const std::string& path, const data::RecordStore& store, const std::vector<size_t>& rows);

}  // namespace exchange
