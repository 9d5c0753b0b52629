#include "textrules.h"

#include <algorithm>

namespace publicfunction {
namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view TrimView(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsTrimmed); }

void UpperCaseAsciiInPlace(std::string& text) { std::transform(text.begin(), text.end(), text.begin(), UpperAscii); }

void LowerCaseAsciiInPlace(std::string& text) { std::transform(text.begin(), text.end(), text.begin(), LowerAscii); }

std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  UpperCaseAsciiInPlace(out);
  return out;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string out(text);
  LowerCaseAsciiInPlace(out);
  return out;
}

bool ContainsBytes(std::string_view haystack, std::string_view needle) {
  if (needle.empty() || haystack.empty()) return false;
  return haystack.find(needle) != std::string_view::npos;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

bool IsTrailByte(std::string_view text, size_t pos) {
  size_t i = 0;
  while (i < pos) {
    const auto b = static_cast<unsigned char>(text[i]);
    i += (b >= 0x81 && b <= 0xFE) ? 2 : 1;
  }
  return i > pos;
}

}  // namespace publicfunction
