#pragma once
// Text as the program holds it: GB18030 byte strings (a superset of the GBK the old files use).
// QString appears only at the widget boundary and for file names handed to the operating system.

#include <QString>
#include <string>
#include <string_view>

namespace publicfunction {

// Bytes to display text. Lossless: bytes that do not decode as GB18030 come out as the lone
// surrogates U+DC80..U+DCFF (one per byte), which no real text contains (the low half of a real pair always follows a high half), so ToGb gives back
// exactly the bytes that came in.
QString ToQString(std::string_view bytes);

// Display text to bytes. The escapes of ToQString turn back into their bytes; everything else is
// encoded as GB18030, which can encode every Unicode character, so nothing is dropped.
std::string ToGb(const QString& text);

// A UTF-8 source literal as GB18030 bytes: Gb(u8"姓名").
std::string Gb(std::u8string_view utf8);

// A UTF-8 source literal as display text, for captions and hints: QStr(u8"保 存").
QString QStr(std::u8string_view utf8);

// True when every byte of the text is part of a character GB18030 decodes (no escapes needed).
bool DecodesCleanly(std::string_view bytes);

}  // namespace publicfunction
