#pragma once
// Field values as text, the way the program reads and writes every field. A value is held in
// the data packet's encoding (see Row in datapacket.h); these functions turn it into its text
// form and back.
//
// Text forms: strings and memos as stored; date-times "YYYY-MM-DD", followed by " hh:mm:ss"
// unless the time is midnight; dates "YYYY-MM-DD"; times "hh:mm:ss"; integers in decimal; floats
// in the shortest form that reads back to the same number; booleans "True" and "False"; wide
// strings converted to GB18030; blobs as their bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datapacket.h"

namespace data {

// The text of a stored value.
std::string ValueToText(const FieldDef& field, std::string_view value);
// The calendar day a date or date-time value shows as text (ValueToText begins with it), read
// from the value without building the text; nothing for other types and for a date-time outside
// the years its text shows as a date.
struct CalendarDay {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};
std::optional<CalendarDay> CalendarDayOf(const FieldDef& field, std::string_view value);
// True for the types whose text form (ValueToText) is ASCII whatever the value: dates, times,
// numbers, booleans.
bool TextFormIsAscii(FieldType type);

// The stored value for a text; nullopt when the text clears the field (empty text, for every
// type). Strings are cut to the field's size in bytes at a character boundary. Throws
// platform::Error quoting the text when it does not convert to the field's type.
std::optional<std::string> TextToValue(const FieldDef& field, std::string_view text);

// What a stored value becomes on a trip through its text form, TextToValue(field,
// ValueToText(field, value)), found without building the text where the answer is known (a
// string within its size, a memo, a date-time without a fraction of a second are unchanged).
enum class TextTrip { Unchanged, Changed, Unset };
// changed receives the new value for Changed. Throws platform::Error as TextToValue does when the
// text of the value does not read back (a date-time outside the years 1 to 9999, for one).
TextTrip TripThroughText(const FieldDef& field, std::string_view value, std::string& changed);

// The longest start of text that has at most maxBytes bytes and does not end inside a GB18030
// character (a byte from 0x81 to 0xFE opens a two-byte character, or a four-byte one when a digit
// follows it).
std::string_view CutAtCharacter(std::string_view text, size_t maxBytes);

// Date-times as the packet stores them: milliseconds since 0001-01-01 00:00 plus one day.
double DateTimeValue(int year, int month, int day, int hour, int minute, int second, int millisecond);
std::string FormatDateTime(double stored);
// Accepts Y-M-D and Y/M/D with an optional h:m or h:m:s; nullopt for empty text; throws
// platform::Error quoting the text for anything else.
std::optional<double> ParseDateTime(std::string_view text);

// Day numbers as the packet stores dates: 0001-01-01 is day 1.
int32_t DayNumber(int year, int month, int day);

// The shortest decimal text that reads back to the same double.
std::string ShortestDouble(double value);

}  // namespace data
