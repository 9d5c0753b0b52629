#pragma once
// Name list files: one entry per line. Entries are GB18030 bytes, kept exactly as they are. The
// old program wrote GBK; a list kept in Windows Notepad may also be UTF-8 or UTF-16, and is
// written back the way it came.

#include <string>
#include <string_view>
#include <vector>

namespace lists {

using Entries = std::vector<std::string>;

// CR, LF and CR LF each end an entry; a last entry without a line break counts; a line break at
// the very end adds no entry; a NUL byte ends the text.
Entries ParseListText(std::string_view text);

// Every entry followed by CR LF; no entries give no bytes.
std::string FormatListText(const Entries& entries);

// Throw platform::Error naming the file and the reason. Writing replaces the file atomically.
// GBK text, byte for byte: the search history, the copy of the working list and new lists.
Entries ReadListFile(std::string_view path);
void WriteListFile(std::string_view path, const Entries& entries);

// How a list file is encoded: GBK (the old program's own, and everything that is not clearly
// one of the others), or what Notepad writes: UTF-8 with or without its byte-order mark, UTF-16
// with its mark.
enum class Encoding { Gbk, Utf8, Utf8Bom, Utf16Le, Utf16Be };

// The encoding a list file's bytes are read in. A byte-order mark decides when the rest is valid
// in its encoding; without one, UTF-8 only when the whole file is valid UTF-8 and holds Chinese
// (see listfile.cpp for why that is where the line lies).
Encoding DetectEncoding(std::string_view bytes);

// The file's text as GB18030 bytes, in the encoding DetectEncoding finds, without its mark.
std::string DecodeListText(std::string_view bytes);

// A list file as read.
struct ListText {
  Entries entries;
  Encoding encoding = Encoding::Gbk;
  // A NUL byte ended the text and something other than NULs and line breaks came after it: the
  // file holds names the entries lack, which writing the entries back would lose.
  bool cutAtNul = false;
};
ListText DecodeListFile(std::string_view bytes);

// The file's bytes for these entries in an encoding, byte-order mark included. Bytes of an entry
// that GB18030 does not decode cannot be told in UTF-8 or UTF-16 and become replacement marks
// there; GBK keeps them.
std::string EncodeListFile(const Entries& entries, Encoding encoding);

// Reads a list in the encoding found; writes one in the encoding given. Throw platform::Error.
ListText ReadList(std::string_view path);
void WriteList(std::string_view path, const Entries& entries, Encoding encoding);

}  // namespace lists
