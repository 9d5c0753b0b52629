#pragma once
// The shared free functions of the program. Text in and out is GB18030 bytes in std::string.

#include <cstdint>
#include <filesystem>
#include <span>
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
// Whether PinyinInitialsOfText(text) holds letters, found without building it.
bool PinyinInitialsHold(std::string_view text, std::string_view letters);

// ---- Pinyin readings ------------------------------------------------------------------------
// Every Chinese character GB18030 encodes reads as one or more toneless syllables ("zhang"; ü is
// written v), the Mandarin readings of the Unicode Han database (pinyintable.inc, made by
// tools/pinyin/gen_pinyin_table.py). A character of the first level of GB2312 also keeps the
// initial the ranges above give it.

struct PinyinReadings {
  std::uint32_t initials = 0;                // bit (letter - 'a') for each first letter
  std::span<const std::uint16_t> syllables;  // ids for PinyinSyllable
};

// The readings of the character whose bytes are exactly `character` (two or four bytes); none for
// anything else.
PinyinReadings PinyinReadingsOf(std::string_view character);
std::string_view PinyinSyllable(std::uint16_t id);
// The version of the Han database the table was made from.
std::string_view PinyinTableUnicodeVersion();

// A search text read as pinyin. It is found in a text when a run of consecutive characters of
// that text, starting at any of them, can be typed as the needle: a Chinese character as its
// full syllable or any beginning of it (张三 as "zhangsan", "zhangs", "zhs", "zs", "zsan"), under
// any of its readings; an ASCII letter as itself in either case; ü as v; any other character as
// itself. Tones are not typed.
class PinyinNeedle {
 public:
  explicit PinyinNeedle(std::string_view text);
  // Only a text with an ASCII letter (or ü) and at most kMaxUnits characters is read as pinyin.
  bool Usable() const { return usable_; }
  bool FoundIn(std::string_view text) const;

  static constexpr size_t kMaxUnits = 63;

 private:
  struct Unit {
    char letter;       // 'a'..'z', or 0 for a character that stands for itself
    std::uint8_t size; // bytes of text_ from offset
    std::uint32_t offset;
  };
  // The needle's runs after one more character: reached has bit j for each run that has read the
  // first j units; the character is ch, typed as letter (0 for none), with its reading set.
  std::uint64_t Step(std::uint64_t reached, std::string_view ch, char letter, std::uint16_t set) const;

  std::string text_;
  std::vector<Unit> units_;
  std::vector<std::uint64_t> fromStart_;  // Step from bit 0 alone, by reading set; empty when unit 0 is no letter
  bool usable_ = false;
};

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
