#include <algorithm>
#include <array>
#include <bit>

#include "publicfunction.h"

namespace publicfunction {
namespace pinyintable {
struct FourByteBlock {
  std::uint32_t first;   // linear number of the block's first code
  std::uint32_t offset;  // into kFourByte
  std::uint32_t count;
};
}  // namespace pinyintable
}  // namespace publicfunction

#include "pinyintable.inc"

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

namespace {

// Hands each initial of the text to take, in order (see PinyinInitialsOfText).
template <class Take>
void ForEachInitial(std::string_view text, Take take) {
  if (text.size() < 2) return;
  size_t anchor = 0;
  char letter = 0;
  for (; anchor < text.size(); ++anchor)
    if ((letter = InitialAt(text, anchor)) != 0) break;
  if (letter == 0) return;
  take(letter);
  for (size_t q = anchor + 2; q < text.size(); q += 2)
    if (const char next = InitialAt(text, q)) take(next);
}

}  // namespace

void AppendPinyinInitialsOfText(std::string_view text, std::string& out) {
  ForEachInitial(text, [&](char letter) { out.push_back(letter); });
}

bool PinyinInitialsHold(std::string_view text, std::string_view letters) {
  // At most one initial for every two bytes and the first: a name's fit in a few bytes here,
  // without a string built and searched for each of a million records.
  char initials[64];
  if (text.size() / 2 + 1 > std::size(initials))
    return PinyinInitialsOfText(text).find(letters) != std::string::npos;
  size_t count = 0;
  ForEachInitial(text, [&](char letter) { initials[count++] = letter; });
  if (letters.size() > count) return false;
  for (size_t i = 0; i + letters.size() <= count; ++i)
    if (std::equal(letters.begin(), letters.end(), initials + i)) return true;
  return false;
}

std::string PinyinInitialsOfText(std::string_view text) {
  std::string result;
  AppendPinyinInitialsOfText(text, result);
  return result;
}

namespace {

namespace table = pinyintable;

constexpr size_t kSetCount = std::size(table::kSetStart) - 1;

// The first letters of every reading set, worked out once while compiling.
using InitialsTable = std::array<std::uint32_t, kSetCount>;
constexpr InitialsTable MakeInitials() {
  InitialsTable initials{};
  for (size_t set = 0; set < kSetCount; ++set)
    for (size_t k = table::kSetStart[set]; k < table::kSetStart[set + 1]; ++k)
      initials[set] |= 1U << (table::kSyllables[table::kSetSyllables[k]][0] - 'a');
  return initials;
}
constexpr InitialsTable kInitials = MakeInitials();

static_assert(std::size(table::kSyllables) < 0xFFFF && kSetCount < 0xFFFF);

bool InRange(unsigned char b, unsigned first, unsigned last) { return b >= first && b <= last; }

std::uint16_t FourByteReadingSet(const char* text);

// The reading set of the character at the start of text, 0 for none. The length is the
// character's as CharacterLength gives it. The two-byte path is the common one and stays inline.
inline std::uint16_t ReadingSetAt(const char* text, size_t length) {
  if (length == 2) {
    const auto b1 = static_cast<unsigned char>(text[0]);
    const auto b2 = static_cast<unsigned char>(text[1]);
    if (!InRange(b1, 0x81, 0xFE) || !InRange(b2, 0x40, 0xFE)) return 0;
    return table::kTwoByte[(b1 - 0x81U) * 191U + (b2 - 0x40U)];
  }
  return length == 4 ? FourByteReadingSet(text) : 0;
}

std::uint16_t FourByteReadingSet(const char* text) {
  const auto b1 = static_cast<unsigned char>(text[0]);
  const auto b2 = static_cast<unsigned char>(text[1]);
  const auto b3 = static_cast<unsigned char>(text[2]);
  const auto b4 = static_cast<unsigned char>(text[3]);
  if (!InRange(b1, 0x81, 0xFE) || !InRange(b2, 0x30, 0x39) || !InRange(b3, 0x81, 0xFE) || !InRange(b4, 0x30, 0x39))
    return 0;
  const std::uint32_t number = (((b1 - 0x81U) * 10U + (b2 - 0x30U)) * 126U + (b3 - 0x81U)) * 10U + (b4 - 0x30U);
  const auto* blocks = std::begin(table::kFourByteBlocks);
  const auto* end = std::end(table::kFourByteBlocks);
  const auto* after = std::upper_bound(blocks, end, number,
                                       [](std::uint32_t n, const table::FourByteBlock& b) { return n < b.first; });
  if (after == blocks) return 0;
  const table::FourByteBlock& block = *(after - 1);
  return number - block.first < block.count ? table::kFourByte[block.offset + (number - block.first)] : 0;
}

PinyinReadings ReadingsOfSet(std::uint16_t set) {
  return {kInitials[set], std::span<const std::uint16_t>(table::kSetSyllables + table::kSetStart[set],
                                                         table::kSetSyllables + table::kSetStart[set + 1])};
}

// The letter a character is typed as when it is one (in lower case; ü as v), else 0.
char TypedLetter(std::string_view ch) {
  if (ch.size() == 1)
    return (ch[0] >= 'a' && ch[0] <= 'z') || (ch[0] >= 'A' && ch[0] <= 'Z') ? static_cast<char>(ch[0] | 0x20) : 0;
  return ch.size() == 2 && ch[0] == '\xA8' && ch[1] == '\xB9' ? 'v' : 0;  // ü, as GB18030 writes it
}

}  // namespace

PinyinReadings PinyinReadingsOf(std::string_view character) {
  if (character.empty() || CharacterLength(character, 0) != character.size()) return {};
  return ReadingsOfSet(ReadingSetAt(character.data(), character.size()));
}

std::string_view PinyinSyllable(std::uint16_t id) { return table::kSyllables[id]; }

std::string_view PinyinTableUnicodeVersion() { return table::kUnicodeVersion; }

PinyinNeedle::PinyinNeedle(std::string_view text) : text_(text) {
  bool letters = false;
  for (size_t i = 0; i < text_.size();) {
    const size_t length = CharacterLength(text_, i);
    const char letter = TypedLetter(std::string_view(text_.data() + i, length));
    letters = letters || letter != 0;
    units_.push_back({letter, static_cast<std::uint8_t>(length), static_cast<std::uint32_t>(i)});
    i += length;
  }
  usable_ = letters && units_.size() <= kMaxUnits;
  // Most characters of a text begin no run of the needle and follow none: what each reading set
  // gives from nothing is worked out once, not per character of every record.
  if (usable_ && units_.front().letter != 0) {
    fromStart_.resize(kSetCount);
    for (size_t set = 0; set < kSetCount; ++set) fromStart_[set] = Step(1, {}, 0, static_cast<std::uint16_t>(set));
  }
}

std::uint64_t PinyinNeedle::Step(std::uint64_t reached, std::string_view ch, char letter, std::uint16_t set) const {
  const size_t n = units_.size();
  const std::uint32_t initials = kInitials[set];
  std::uint64_t next = 1;
  for (std::uint64_t pending = reached; pending != 0; pending &= pending - 1) {
    const auto j = static_cast<size_t>(std::countr_zero(pending));
    const Unit& unit = units_[j];
    if (unit.letter == 0) {
      if (std::string_view(text_.data() + unit.offset, unit.size) == ch) next |= std::uint64_t{2} << j;
      continue;
    }
    if (letter != 0) {
      if (letter == unit.letter) next |= std::uint64_t{2} << j;
      continue;
    }
    if ((initials >> (unit.letter - 'a') & 1U) == 0) continue;
    // Each reading starting with this letter takes as many more letters as agree with it.
    for (size_t k = table::kSetStart[set]; k < table::kSetStart[set + 1]; ++k) {
      const std::string_view syllable = table::kSyllables[table::kSetSyllables[k]];
      if (syllable[0] != unit.letter) continue;
      size_t taken = 1;
      while (taken < syllable.size() && j + taken < n && units_[j + taken].letter == syllable[taken]) ++taken;
      // Every beginning of the syllable up to there: one, two, … letters.
      next |= ((std::uint64_t{2} << taken) - 2) << j;
    }
  }
  return next;
}

bool PinyinNeedle::FoundIn(std::string_view text) const {
  if (!usable_) return false;
  const std::uint64_t found = std::uint64_t{1} << units_.size();
  // Bit j: the first j units of the needle have been read from the characters just before this
  // one. Bit 0 always holds, as a run may start at any character.
  std::uint64_t reached = 1;
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharacterLength(text, i);
    const std::string_view ch(text.data() + i, length);
    // What the character can be typed as: a letter of its own, or its readings.
    const char letter = TypedLetter(ch);
    const std::uint16_t set = length >= 2 ? ReadingSetAt(ch.data(), length) : 0;
    const std::uint64_t next =
        reached == 1 && letter == 0 && !fromStart_.empty() ? fromStart_[set] : Step(reached, ch, letter, set);
    if (next & found) return true;
    reached = next;
    i += length;
  }
  return false;
}

}  // namespace publicfunction
