#include <array>

#include "publicfunction.h"

namespace publicfunction {
namespace {

struct InitialRange {
  std::uint16_t first;
  std::uint16_t last;
  char letter;
};

// Contiguous and ascending: each row begins one above the end of the one before.
constexpr std::array<InitialRange, 23> kRanges{{
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
}};

constexpr unsigned kFirstCode = kRanges.front().first;
constexpr unsigned kLastCode = kRanges.back().last;

// The letter of every code in the ranges, looked up directly: a search reads the initials of
// every record's value.
using LetterTable = std::array<char, kLastCode - kFirstCode + 1>;
constexpr LetterTable MakeLetterTable() {
  LetterTable table{};
  for (const InitialRange& r : kRanges)
    for (unsigned code = r.first; code <= r.last; ++code) table[code - kFirstCode] = r.letter;
  return table;
}
constexpr LetterTable kLetters = MakeLetterTable();

// Letter for the window at byte index i, or 0. The window's second byte counts as 0 at the end.
char InitialAt(std::string_view text, size_t i) {
  const unsigned first = static_cast<unsigned char>(text[i]);
  const unsigned second = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0U;
  const unsigned code = first * 256U + second;
  return code < kFirstCode || code > kLastCode ? 0 : kLetters[code - kFirstCode];
}

}  // namespace

std::string PinyinInitialOfChar(std::string_view text) {
  if (text.empty()) return {};
  const char letter = InitialAt(text, 0);
  return letter ? std::string(1, letter) : std::string();
}

void AppendPinyinInitialsOfText(std::string_view text, std::string& out) {
  if (text.size() < 2) return;
  size_t anchor = 0;
  char letter = 0;
  for (; anchor < text.size(); ++anchor)
    if ((letter = InitialAt(text, anchor)) != 0) break;
  if (letter == 0) return;
  out.push_back(letter);
  for (size_t q = anchor + 2; q < text.size(); q += 2)
    if (const char next = InitialAt(text, q)) out.push_back(next);
}

std::string PinyinInitialsOfText(std::string_view text) {
  std::string result;
  AppendPinyinInitialsOfText(text, result);
  return result;
}

}  // namespace publicfunction
