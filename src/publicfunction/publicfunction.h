#pragma once
// The shared free functions of the program. Text in and out is GB18030 bytes in std::string.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gbtext.h"
#include "textrules.h"

namespace publicfunction {

// ---- Pinyin initials ------------------------------------------------------------------------
// The first level of GB2312 is ordered by pinyin, so each initial owns one range of codes.

// The capital initial of the character in the first two bytes of text (a one-byte text reads as
// that byte and 0), or "" when the code lies outside the ranges. Text must not be empty.
std::string PinyinInitialOfChar(std::string_view text);

// The initials of a text: the first byte position that yields a letter anchors the scan, and
// from there every second byte starts a window.
std::string PinyinInitialsOfText(std::string_view text);
// The same, appended to out (a search over every record builds one haystack after another).
void AppendPinyinInitialsOfText(std::string_view text, std::string& out);

// ---- Scrambling routine ---------------------------------------------------------------------
// Its own inverse for a given key; every byte keeps its number of binary digits.

std::string ScrambleText(std::string_view text, std::string_view key);
std::uint8_t ScrambleByte(std::uint8_t textByte, std::uint8_t preparedKeyByte);
std::string ByteToBitText(std::uint8_t value);
// Digits past the 64th shift the earlier ones out (the value is taken modulo 2^64).
std::uint64_t BitTextToNumber(std::string_view bitText);

// ---- Paths and directories ------------------------------------------------------------------

// The part of a path after its last separator ('\' or '/'); the whole text when it has none, ""
// when it ends in one. A separator byte that is the second byte of a two-byte character (GBK has
// such characters, e.g. 0x95 0x5C) does not count.
std::string FileNameOfPath(std::string_view path);

// The same with any set of delimiter bytes (start-up also cuts a remembered path at ':').
std::string TextAfterLastDelimiter(std::string_view text, std::string_view delimiters);

// Attribute bits of a directory entry, with the values of the file system the old files came from.
enum FileAttribute : std::uint32_t {
  kFaReadOnly = 1,
  kFaHidden = 2,
  kFaSysFile = 4,
  kFaVolumeId = 8,
  kFaDirectory = 16,
  kFaArchive = 32,
  kFaAnyFile = 63,
};

struct DirectoryEntry {
  std::string name;  // GB18030
  std::uint32_t attributes = 0;
};

// True when the attributes are exactly kFaDirectory and the name is neither "." nor "..".
bool IsPlainSubdirectory(const DirectoryEntry& entry);

// The entries of a directory that a search with the given attribute mask yields, "." and ".."
// included, in case-insensitive name order. Every name the directory holds is listed, also one
// that is not valid in the file system's encoding (see FileSystemName). See paths.cpp for how
// attributes are read on a file system without them.
std::vector<DirectoryEntry> FindDirectoryEntries(std::string_view directory, std::uint32_t mask);

// Full paths of the directory's files, each line ended by CR LF: every entry that is not a
// directory (a directory is never listed, whatever its attributes); with recursive, each plain
// subdirectory's listing follows, in turn. Empty when there are none or the directory cannot be
// read.
std::string ListDirectoryFiles(std::string_view directory, bool recursive);

// The name under which the file system knows a path held as GB18030 text. On Windows its UTF-16
// form. Elsewhere names are bytes, normally UTF-8, but a Windows archive unpacked here leaves its
// names in GBK: a part of the path that is on disk only under its GB18030 bytes is reached by
// those bytes. Costs one look at the disk for a path that is not ASCII, more only when that path
// is not on disk as UTF-8.
std::filesystem::path FileSystemPath(std::string_view path);

// A name as the file system lists it, as GB18030 text: UTF-8 (on Windows UTF-16) converted;
// bytes that are not valid UTF-8 are taken as the GB18030 name they are, so FileSystemPath leads
// back to the same entry.
std::string FileSystemName(const std::filesystem::path& name);

// The separator this platform puts between directory and file name.
char PathSeparator();

}  // namespace publicfunction
