#pragma once
// Name list files: GBK text, one entry per line. Entries are bytes, kept exactly as they are.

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
Entries ReadListFile(std::string_view path);
void WriteListFile(std::string_view path, const Entries& entries);

}  // namespace lists
