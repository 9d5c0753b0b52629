#include "worklist.h"

#include "filesystem.h"
#include "listcheck.h"
#include "programlock.h"
#include "publicfunction.h"

namespace lists {

using publicfunction::EqualsIgnoringAsciiCase;

namespace {

// Only the user's lists: not a write that a crash cut short, nor the program's lock file, which
// belongs in the program directory but must not be offered as a list if it turns up here.
bool IsListFile(const std::string& fileName) {
  return !platform::IsTemporaryFileName(fileName) && fileName != platform::ProgramLock::kFileName;
}

}  // namespace

bool AddIfAbsent(Entries& entries, const std::string& name) {
  for (const std::string& entry : entries)
    if (EqualsIgnoringAsciiCase(entry, name)) return false;
  entries.push_back(name);
  return true;
}

Entries WithoutSelected(const Entries& entries, const std::vector<bool>& selected) {
  Entries kept;
  for (size_t i = 0; i < entries.size(); ++i)
    if (i >= selected.size() || !selected[i]) kept.push_back(entries[i]);
  return kept;
}

std::optional<size_t> MoveSelected(Entries& entries, const std::vector<bool>& selected, std::optional<size_t> target) {
  Entries moved;
  Entries rest;
  std::optional<size_t> restTarget;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (target && i == *target) restTarget = rest.size();
    if (i < selected.size() && selected[i])
      moved.push_back(entries[i]);
    else
      rest.push_back(entries[i]);
  }
  if (!target) {
    rest.insert(rest.end(), moved.begin(), moved.end());
    entries = std::move(rest);
    return std::nullopt;
  }
  // The dragged names go directly before the entry that was under the drop point; when that entry
  // was dragged too, before the first entry after it that stayed.
  const size_t at = restTarget.value_or(rest.size());
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
  entries = std::move(rest);
  // The old list had the dragged copies inserted at target and the originals removed after, so
  // the entry selected is the one at target in the list as it now stands.
  return *target < entries.size() ? std::optional<size_t>(*target) : std::nullopt;
}

std::string ListNameOfFile(const std::string& fileName) {
  return fileName.size() <= 4 ? std::string() : fileName.substr(0, fileName.size() - 4);
}

Library ReadLibrary(const std::string& libraryDir, const std::string& workingListName,
                    const std::string& workingListFile) {
  Library library;
  for (const std::string& line : ParseListText(publicfunction::ListDirectoryFiles(libraryDir, false))) {
    const std::string fileName = publicfunction::FileNameOfPath(line);
    if (!IsListFile(fileName)) continue;
    if (publicfunction::ContainsBytes(fileName, workingListName)) library.marked = library.fileNames.size();
    library.listNames.push_back(ListNameOfFile(fileName));
    library.fileNames.push_back(fileName);
  }
  if (publicfunction::IsBlank(workingListFile) || !IsDirectlyIn(workingListFile, libraryDir)) return library;
  const std::string own = publicfunction::FileNameOfPath(workingListFile);
  for (size_t i = 0; i < library.fileNames.size(); ++i)
    if (library.fileNames[i] == own) library.marked = i;
  return library;
}

std::optional<size_t> ExactLibraryEntry(const std::vector<std::string>& listNames, const std::string& fileName) {
  std::optional<size_t> found;
  for (size_t i = 0; i < listNames.size(); ++i)
    if (EqualsIgnoringAsciiCase(listNames[i] + ".txt", fileName)) found = i;
  return found;
}

std::optional<size_t> FileNamedIgnoringCase(const std::vector<std::string>& fileNames, const std::string& fileName) {
  std::optional<size_t> found;
  for (size_t i = 0; i < fileNames.size(); ++i)
    if (EqualsIgnoringAsciiCase(fileNames[i], fileName)) found = i;
  return found;
}

FileState StateOf(const std::string& file, const ListText& read) {
  return {file, read.entries, read.encoding, read.cutAtNul};
}

WriteBack WriteBackNeeded(const FileState& state, const std::string& file, const Entries& entries) {
  if (publicfunction::IsBlank(file)) return WriteBack::None;
  if (state.file != file) return WriteBack::Write;
  if (entries == state.stored) return WriteBack::None;
  return state.cutAtNul ? WriteBack::AskFirst : WriteBack::Write;
}

}  // namespace lists
