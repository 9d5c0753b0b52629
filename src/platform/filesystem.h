#pragma once
// The file operations the program needs, on GB18030 paths; the conversion to the operating
// system's file names happens here and nowhere else.

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString NativePath(std::string_view path);

bool FileExists(std::string_view path);       // a file or a directory
bool DirectoryExists(std::string_view path);
bool DeleteFile(std::string_view path);        // false when it could not be deleted
bool MakeDirectory(std::string_view path);     // true when it exists afterwards

// The whole file; throws Error naming the path and the reason when it cannot be read.
std::string ReadWholeFile(std::string_view path);

// Writes through a temporary file in the same directory that replaces the target only once it
// is complete and flushed, so a crash or a full disk never leaves a half-written file behind.
// Throws Error naming the path and the reason; the old file is then untouched.
void WriteFileAtomic(std::string_view path, std::string_view bytes);

}  // namespace platform
