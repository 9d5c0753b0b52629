#pragma once
// The rules of the working list and the list library, apart from the window: entries are byte
// strings, selections are flags beside them.

#include <optional>
#include <string>
#include <vector>

#include "listfile.h"

namespace lists {

// Appends name unless an entry equal to it, ignoring ASCII letter case, is there already.
// Returns whether it was appended.
bool AddIfAbsent(Entries& entries, const std::string& name);

// The entries left after removing exactly the selected ones.
Entries WithoutSelected(const Entries& entries, const std::vector<bool>& selected);

// Moves the selected entries before the entry at target (their order kept), or to the end when
// target is empty (a drop below the last entry). Returns the index to select afterwards: the
// entry now at target, or nothing after a drop below the last entry.
std::optional<size_t> MoveSelected(Entries& entries, const std::vector<bool>& selected, std::optional<size_t> target);

// The list name of a library file: its file name less the last four characters (meant for
// ".txt"); empty for a name of four characters or fewer.
std::string ListNameOfFile(const std::string& fileName);

// The list library: one file name per entry of the directory that is not a plain subdirectory,
// in listing order, and the entry the working list's name marks: the last whose file name
// contains the name (byte-wise; an empty name marks nothing).
struct Library {
  std::vector<std::string> fileNames;
  std::vector<std::string> listNames;
  std::optional<size_t> marked;
};
Library ReadLibrary(const std::string& libraryDir, const std::string& workingListName);

// The entry whose list name with ".txt" equals fileName, ignoring ASCII case; the last such.
std::optional<size_t> ExactLibraryEntry(const std::vector<std::string>& listNames, const std::string& fileName);

}  // namespace lists
