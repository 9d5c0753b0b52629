#pragma once
// The rules of the working list and the list library, apart from the window: entries are byte
// strings, selections are flags beside them.

#include <optional>
#include <string>
#include <vector>

#include "listcheck.h"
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
// in listing order, and the entry marked as the working list's: the working list's own file when
// it lies in the library; otherwise the last whose file name contains the working list's name
// (byte-wise; an empty name marks nothing). Marking by name alone would put the mark of "客户" on
// "老客户", where the Delete key would take the wrong list.
struct Library {
  std::vector<std::string> fileNames;
  std::vector<std::string> listNames;
  std::optional<size_t> marked;
};
Library ReadLibrary(const std::string& libraryDir, const std::string& workingListName,
                    const std::string& workingListFile = {});

// The entry whose list name with ".txt" equals fileName, ignoring ASCII case; the last such.
std::optional<size_t> ExactLibraryEntry(const std::vector<std::string>& listNames, const std::string& fileName);

// The file name equal to fileName ignoring ASCII case; the last such. A list remembered on
// Windows, where letter case does not tell files apart, is found here whatever its case.
std::optional<size_t> FileNamedIgnoringCase(const std::vector<std::string>& fileNames, const std::string& fileName);

// What the working list's file holds as far as the program knows: the entries last read from or
// written to it, its encoding, and whether its reading stopped at a NUL byte. The working list is
// written back only when its entries differ from these, so a list that was only looked at keeps
// its bytes (its line breaks, and whatever lay beyond a NUL).
struct FileState {
  std::string file;  // the file the rest describes
  Entries stored;
  Encoding encoding = Encoding::Gbk;
  bool cutAtNul = false;
};
FileState StateOf(const std::string& file, const ListText& read);

enum class WriteBack {
  None,      // no file, or the file holds these entries already
  Write,
  AskFirst,  // the file holds names after a NUL that writing would lose
};
// What saving the working list (entries, bound to file) takes. A file the state does not describe
// (bound by other means) is written, as always.
WriteBack WriteBackNeeded(const FileState& state, const std::string& file, const Entries& entries);

}  // namespace lists
