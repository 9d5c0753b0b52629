#pragma once
// The byte rules every part of the program applies to its GB18030 text. They work on bytes, the
// way the old program's string routines did, so results match its files and lists exactly.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace publicfunction {

// Removes every leading and trailing byte from 0x00 to 0x20.
std::string Trim(std::string_view text);
std::string_view TrimView(std::string_view text);  // the same, without a copy
bool IsBlank(std::string_view text);  // empty after Trim

// Change only the ASCII letters, byte by byte. The second byte of a Chinese character is changed
// too when it happens to be a letter, as the old routines did.
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);
void UpperCaseAsciiInPlace(std::string& text);
void LowerCaseAsciiInPlace(std::string& text);

// Byte-wise substring test; an empty needle or an empty haystack never matches.
bool ContainsBytes(std::string_view haystack, std::string_view needle);
// Whether haystack, with its ASCII letters lower-cased, contains lowerNeedle (already lower-cased);
// byte by byte, like ContainsBytes on LowerCaseAscii(haystack), without the copy.
bool ContainsBytesIgnoringAsciiCase(std::string_view haystack, std::string_view lowerNeedle);

// Byte-wise equality after folding ASCII letters to one case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// ---- Characters ------------------------------------------------------------------------------
// GB18030 text read character by character: a byte from 0x81 to 0xFE opens a two-byte character,
// or a four-byte one when the byte after it is a digit (0x30 to 0x39); every other byte is a
// character of its own.

// Length of the character that starts at pos (pos < text.size()); a character cut short by the
// end of the text ends there. Inline: every search reads a million values through it.
inline size_t CharacterLength(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x81 || lead > 0xFE) return 1;
  const size_t left = text.size() - pos;
  if (left < 2) return 1;
  const auto second = static_cast<unsigned char>(text[pos + 1]);
  return second >= 0x30 && second <= 0x39 ? std::min<size_t>(4, left) : 2;
}

// Upper-cases the ASCII letters that are characters of their own. A byte of a Chinese character
// stays as it is even when it happens to be a letter (祎 is B5 74, the 74 a "t").
std::string UpperCaseStandAloneAscii(std::string_view text);

// A text looked for in others on whole characters: it is found only where it begins and ends on
// a character boundary of the text searched, and its ASCII letters that are characters of their
// own match in either case. Nothing is found with an empty needle.
class CharacterNeedle {
 public:
  explicit CharacterNeedle(std::string_view needle);
  bool Empty() const { return folded_.empty(); }
  // Whether it has an ASCII letter of its own (only then can it meet a text in another case).
  bool HasLetters() const { return hasLetters_; }
  // The needle with its stand-alone letters in capitals.
  const std::string& Folded() const { return folded_; }
  bool FoundIn(std::string_view text) const;
  // The same in a text laid together from parts, each read character by character on its own
  // (a lone lead byte at the end of one part does not take in the first byte of the next):
  // partEnds are the ascending offsets where the parts end, the last one text.size(). A match
  // may reach across parts.
  bool FoundIn(std::string_view text, std::span<const size_t> partEnds) const;

 private:
  bool SameAt(std::string_view text, size_t pos) const;
  std::string folded_;      // the needle, its stand-alone letters in capitals
  std::string standAlone_;  // 1 where folded_ holds a stand-alone ASCII letter
  bool hasLetters_ = false;
};

// True when the byte at pos is the second byte of a two-byte character (reading from the start,
// every byte from 0x81 to 0xFE that is not itself a second byte opens a pair).
bool IsTrailByte(std::string_view text, size_t pos);

}  // namespace publicfunction
