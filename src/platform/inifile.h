#pragma once
// The options file: INI text in GBK, read and written the way the platform's profile functions
// do it. Every read looks at the file as it is now and every write reaches the file at once.

#include <string>
#include <string_view>

namespace platform {

class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // The value of key in section; the default when the file, the section, the key or its '='
  // is missing. Section and key names ignore ASCII case; spaces and tabs around names and
  // values do not count; a value in matching quotes loses them. The first of duplicates wins.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;

  // Sets key in section. The file is created when missing; every other line stays as it was.
  // Throws Error when the file cannot be written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) const;

 private:
  std::string path_;
};

}  // namespace platform
