#pragma once
// Generated contacts with realistic Chinese names, phones, introducer chains and memos: the same
// contacts for the same count, run after run. The benchmarks measure with them, and the tool
// writes them to a data file for trying the program out at size.

#include <string>
#include <vector>

#include "recordstore.h"

namespace tools {

struct GeneratedContacts {
  std::vector<std::vector<std::string>> rows;  // 22 texts per contact, "" for unset
  std::vector<std::string> names;
};

GeneratedContacts GenerateContacts(int count);

// Appends the contacts to an open store with the contact fields.
void AppendContacts(data::RecordStore& store, const GeneratedContacts& g);
// A contact store (in name order) holding the contacts.
void FillStore(data::RecordStore& store, const GeneratedContacts& g);

}  // namespace tools
