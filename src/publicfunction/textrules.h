#pragma once
// The byte rules every part of the program applies to its GB18030 text. They work on bytes, the
// way the old program's string routines did, so results match its files and lists exactly.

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

// Byte-wise equality after folding ASCII letters to one case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// True when the byte at pos is the second byte of a two-byte character (reading from the start,
// every byte from 0x81 to 0xFE that is not itself a second byte opens a pair).
bool IsTrailByte(std::string_view text, size_t pos);

}  // namespace publicfunction
