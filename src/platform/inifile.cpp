#include "inifile.h"

#include <optional>
#include <vector>

#include "error.h"
#include "filesystem.h"
#include "textrules.h"

namespace platform {
namespace {

using publicfunction::EqualsIgnoringAsciiCase;

struct Line {
  std::string text;        // without its line break
  std::string terminator;  // "\r\n", "\n", "\r" or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back({std::string(bytes.substr(start)), ""});
      break;
    }
    size_t next = end + 1;
    if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    lines.push_back({std::string(bytes.substr(start, end - start)), std::string(bytes.substr(end, next - end))});
    start = next;
  }
  return lines;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// "[name]" with anything after the bracket ignored; nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimSpaces(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimSpaces(line.substr(1, close - 1));
}

struct KeyValue {
  std::string_view key;
  std::optional<std::string_view> value;  // none when the line has no '='
};

KeyValue ParseKeyLine(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {TrimSpaces(line), std::nullopt};
  return {TrimSpaces(line.substr(0, eq)), TrimSpaces(line.substr(eq + 1))};
}

std::string_view StripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Where things are in the file: the first section of that name, its last key-bearing line and
// the first line of the key inside it.
struct Found {
  std::optional<size_t> section;
  std::optional<size_t> lastInSection;
  std::optional<size_t> key;
};

Found Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Found found;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view text = lines[i].text;
    if (i == 0 && text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    if (const auto name = SectionName(text)) {
      if (inside) break;  // only the first section of that name counts
      inside = EqualsIgnoringAsciiCase(*name, section);
      if (inside) found.section = i;
      continue;
    }
    if (!inside) continue;
    if (!TrimSpaces(text).empty()) found.lastInSection = i;
    if (!found.key && EqualsIgnoringAsciiCase(ParseKeyLine(text).key, key)) found.key = i;
  }
  return found;
}

std::string Join(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& line : lines) out += line.text + line.terminator;
  return out;
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  if (!FileExists(path_)) return std::string(def);
  std::string bytes;
  try {
    bytes = ReadWholeFile(path_);
  } catch (const Error&) {
    return std::string(def);  // the profile functions give the default for an unreadable file
  }
  const std::vector<Line> lines = SplitLines(bytes);
  const Found found = Find(lines, section, key);
  if (!found.key) return std::string(def);
  const KeyValue kv = ParseKeyLine(lines[*found.key].text);
  return kv.value ? std::string(StripQuotes(*kv.value)) : std::string(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
  // A line break inside the value would start a new line of the file, and with it possibly a key
  // nobody wrote; the value ends at the first one.
  value = value.substr(0, value.find_first_of("\r\n"));
  std::vector<Line> lines = FileExists(path_) ? SplitLines(ReadWholeFile(path_)) : std::vector<Line>{};
  const Found found = Find(lines, section, key);
  Line keyLine{std::string(key) + "=" + std::string(value), "\r\n"};

  if (found.key) {
    keyLine.terminator = lines[*found.key].terminator;
    lines[*found.key] = keyLine;
  } else {
    const size_t after = found.lastInSection.value_or(found.section.value_or(lines.size()));
    if (found.section) {
      if (lines[after].terminator.empty()) lines[after].terminator = "\r\n";
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), keyLine);
    } else {
      if (!lines.empty() && lines.back().terminator.empty()) lines.back().terminator = "\r\n";
      lines.push_back({"[" + std::string(section) + "]", "\r\n"});
      lines.push_back(keyLine);
    }
  }
  WriteFileAtomic(path_, Join(lines));
}

}  // namespace platform
