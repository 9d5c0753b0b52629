#pragma once
// What `rivavaru-data dump` prints: a data file as JSON Lines, for people who want to look into
// their data with ordinary tools.

#include <ostream>
#include <string>

#include "recordstore.h"

namespace tools {

// Line 1 describes the fields ({"fields":[{"name":…,"type":…,"size":…},…]}); then one JSON array
// per record, in the store's record order, holding each field's text form (null when unset),
// converted to UTF-8 from the code page (empty: GB18030, which reads every GBK file). Blobs that
// are not text are given as base64. Throws platform::Error for an unknown code page.
void DumpJsonLines(const data::RecordStore& store, const std::string& codepage, std::ostream& out);

}  // namespace tools
