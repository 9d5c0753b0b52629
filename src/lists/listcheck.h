#pragma once
// Whether a file the user picks can be a name list. The working list is written back over the
// file it is bound to, so the program's own files and files that hold no list of names are
// refused before they are read into it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lists {

enum class NotAList {
  ProgramFile,  // one of the program's own files
  DataPacket,   // a record file (data file, scratch file, an update or a backup)
  Document,     // a web page, RTF, XML or PDF document: text, but no list
  Binary,       // bytes that no supported encoding reads as text
};

// Where the program keeps files of its own.
struct OwnFiles {
  std::string directory;                 // the program directory
  std::vector<std::string> fileNames;    // its files there (letter case ignored)
  std::vector<std::string> folderNames;  // its folders there whose every file is its own
};

// Whether path names one of those files, or a file anywhere beneath one of those folders. Links
// and ".." are resolved, so another way of writing the same place is recognised too.
bool IsOwnFile(const OwnFiles& own, const std::string& path);

// What keeps a file's bytes from being a name list, or nothing when they can be one. A list may
// hold one NUL byte or one run of them (an editor's padding, a stray byte); NULs in several places
// are binary. So are files in which more than one byte in ten is a control character or a byte
// that decodes in no supported encoding; a character cut short at the end of a line (a name cut
// at its field's width) does not count.
std::optional<NotAList> ContentProblem(std::string_view bytes);

// The message that refuses a file, naming it.
std::string RefusalMessage(const std::string& path, NotAList why);

// Whether path names a file directly inside directory (links and ".." resolved).
bool IsDirectlyIn(const std::string& path, const std::string& directory);

}  // namespace lists
