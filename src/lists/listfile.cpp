#include "listfile.h"

#include "filesystem.h"

namespace lists {

Entries ParseListText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  Entries entries;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      entries.emplace_back(text.substr(start));
      break;
    }
    entries.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return entries;
}

std::string FormatListText(const Entries& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    text += entry;
    text += "\r\n";
  }
  return text;
}

Entries ReadListFile(std::string_view path) { return ParseListText(platform::ReadWholeFile(path)); }

void WriteListFile(std::string_view path, const Entries& entries) {
  platform::WriteFileAtomic(path, FormatListText(entries));
}

}  // namespace lists
