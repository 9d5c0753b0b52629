#pragma once
// Small helpers the tests share: temporary directories and raw file bytes.

#include <QTemporaryDir>
#include <string>
#include <string_view>

#include "gbtext.h"

namespace testsupport {

using publicfunction::Gb;

// A temporary directory whose path is GB18030 with a trailing separator, like the program's own.
class TempDir {
 public:
  TempDir();
  const std::string& Path() const { return path_; }  // with trailing separator
  std::string File(const std::string& relative) const { return path_ + relative; }

 private:
  QTemporaryDir dir_;
  std::string path_;
};

void WriteBytes(const std::string& path, std::string_view bytes);

// A symbolic link at link to target (a file or a folder); false where none can be made.
bool MakeSymbolicLink(const std::string& target, const std::string& link);
std::string ReadBytes(const std::string& path);

// Copies the shipped skeleton (the files a fresh installation has) into dir.
void CopySkeleton(const std::string& dir);

// The shared data packet vectors, or "" when the folder is not there.
std::string TestDataDir();

// Text in the encodings Windows Notepad writes, for list files made the way users make them.
std::string Utf8Bytes(std::u8string_view text);
// UTF-16 code units, little- or big-endian, without a byte order mark.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian);

// Printable form of bytes for failure messages.
std::string Hex(std::string_view bytes);

}  // namespace testsupport
