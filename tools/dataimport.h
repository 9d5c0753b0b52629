#pragma once
// "rivavaru-data import": contacts from a vCard or CSV file brought into a data file from the
// command line, by the rule the "工具" page imports by (exchange::ImportPeople).

#include <string>

#include "people.h"

namespace tools {

// Reads the file (a vCard when it holds BEGIN:VCARD, CSV with the preview's guessed columns
// otherwise) and brings its people into the data file: under the program folder's lock (the
// data file's folder, as the program takes it), the data file kept as a backup first as a save
// keeps it, then written atomically. Nothing is written when nothing changes, and nothing at all
// with dryRun, which only counts. Paths are GB18030. Throws platform::Error, in Chinese, when the
// program holds the lock, the file cannot be read or holds no contacts, or the data file is no
// contact data file; the data file is then as it was.
exchange::ImportSummary ImportIntoDataFile(const std::string& sourcePath, const std::string& dataFile, bool dryRun);

}  // namespace tools
