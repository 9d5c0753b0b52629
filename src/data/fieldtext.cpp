/*
 * Converts field values between the data packet's byte encoding and text. Numbers are held
 * little-endian: dates as a four-byte day number with 0001-01-01 as day 1, times as four-byte
 * milliseconds since midnight, date-times as an eight-byte double of milliseconds in which
 * 0001-01-01 00:00 is one day, booleans as two bytes. ValueToText and TextToValue are the two
 * directions. They are built on the calendar helpers, the small Scan reader, and NotA, which
 * throws platform::Error for text that does not convert. TripThroughText predicts their round
 * trip, answering strings, memos and date-times without building the text. Wide strings pass
 * through QString as UTF-16 and back to GB text.
 */
#include "fieldtext.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <cstring>

#include "error.h"
#include "gbtext.h"
#include "textrules.h"

namespace data {

using publicfunction::Gb;

namespace {

// Milliseconds in a day; a date-time holds its day number times this, plus the time of day.
constexpr int64_t kMsPerDay = 86400000;

// Reads the bytes as an unsigned little-endian number, the last byte highest: bytes 34 12 give
// 0x1234, and empty input gives 0.
uint64_t LoadLittle(std::string_view v) {
  uint64_t r = 0;
  for (size_t i = v.size(); i-- > 0;) r = (r << 8) | static_cast<unsigned char>(v[i]);
  return r;
}

// Writes the low width bytes of v, lowest first; higher bits are dropped, so StoreLittle(0x1234,
// 1) keeps only 34.
std::string StoreLittle(uint64_t v, size_t width) {
  std::string out(width, '\0');
  for (size_t i = 0; i < width; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// Reinterprets the first eight bytes as a double; memcpy avoids reading the bits through a cast
// pointer. Shorter input loads only the bytes present.
double LoadDouble(std::string_view v) {
  const uint64_t bits = LoadLittle(v.substr(0, 8));
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::string StoreDouble(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof d);
  return StoreLittle(bits, 8);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years start in March here, so January and February count with the year before and the leap day
  // falls at the end of the year.
  y -= m <= 2;
  // Floors the division so that negative years land in the earlier 400-year era.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  // Moves the count to 0000-03-01, the start of the March-based year the arithmetic works in.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Undoes the March-based year: January and February belong to the following calendar year.
  y = yoe + era * 400 + (m <= 2);
}

// Day 1 is 0001-01-01.
constexpr int64_t kDayOneOffset = 719163;  // -DaysFromCivil(1, 1, 1) + 1

// The Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int64_t y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Zero-pads the magnitude and puts the sign in front: Pad(-5, 4) gives "-0005", while Pad(12345,
// 4) stays "12345".
std::string Pad(int64_t v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return v < 0 ? "-" + s : s;
}

std::string FormatDay(int64_t dayNumber) {
  int64_t y;
  int m, d;
  // Day number 1 becomes -719162 days from 1970-01-01, which CivilFromDays turns into 0001-01-01.
  CivilFromDays(dayNumber - kDayOneOffset, y, m, d);
  return Pad(y, 4) + "-" + Pad(m, 2) + "-" + Pad(d, 2);
}

std::string FormatTimeOfDay(int64_t ms) {
  // For example, 3723004 ms gives 01:02:03, and because 4 ms remain, ".004" is added.
  std::string s = Pad(ms / 3600000, 2) + ":" + Pad(ms / 60000 % 60, 2) + ":" + Pad(ms / 1000 % 60, 2);
  if (ms % 1000 != 0) s += "." + Pad(ms % 1000, 3);  // keep what the file holds
  return s;
}

// Never returns; the message quotes the text as given and names the kind of value it failed to be.
[[noreturn]] void NotA(std::string_view text, const char8_t* what) {
  throw platform::Error(Gb(u8"\"") + std::string(text) + Gb(u8"\" 不是有效的") + Gb(what));
}

// A small scanner for the date and time forms.
struct Scan {
  std::string_view s;
  size_t pos = 0;
  bool AtEnd() const { return pos == s.size(); }
  // Fails when no digit was read or when another digit follows the last one taken. So Number(4, y)
  // rejects "12345" rather than splitting it, while a single digit such as "7" passes for a
  // two-digit field.
  bool Number(int maxDigits, int64_t& out) {
    size_t start = pos;
    out = 0;
    while (pos < s.size() && pos - start < static_cast<size_t>(maxDigits) && s[pos] >= '0' && s[pos] <= '9')
      out = out * 10 + (s[pos++] - '0');
    return pos > start && (pos == s.size() || s[pos] < '0' || s[pos] > '9');
  }
  bool Char(char c) {
    if (pos < s.size() && s[pos] == c) { ++pos; return true; }
    return false;
  }
  // True only when at least one space was skipped, so a date and a time must be separated.
  bool Spaces() {
    size_t start = pos;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    return pos > start;
  }
};

bool ScanDate(Scan& sc, int64_t& y, int64_t& m, int64_t& d) {
  if (!sc.Number(4, y)) return false;
  // Whichever separator opens the date must repeat: "2024/1/2" passes, "2024-1/2" fails.
  char sep = sc.Char('-') ? '-' : sc.Char('/') ? '/' : '\0';
  if (!sep || !sc.Number(2, m) || !sc.Char(sep) || !sc.Number(2, d)) return false;
  // The day is checked against its own month, so 2023-02-29 fails and 2024-02-29 passes.
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, static_cast<int>(m));
}

// h:m[:s[.zzz]]
bool ScanTime(Scan& sc, int64_t& ms) {
  int64_t h, mi, s = 0, z = 0;
  if (!sc.Number(2, h) || !sc.Char(':') || !sc.Number(2, mi)) return false;
  if (sc.Char(':')) {
    if (!sc.Number(2, s)) return false;
    if (sc.Char('.')) {
      const size_t start = sc.pos;
      if (!sc.Number(3, z)) return false;
      // The fraction is read as written and scaled to milliseconds: ".5" becomes 500, ".05"
      // becomes 50.
      for (size_t digits = sc.pos - start; digits < 3; ++digits) z *= 10;
    }
  }
  // The digits are never negative, so only the upper bounds need checking.
  if (h > 23 || mi > 59 || s > 59) return false;
  ms = ((h * 60 + mi) * 60 + s) * 1000 + z;
  return true;
}

std::optional<int64_t> ParseDay(std::string_view text) {
  Scan sc{text};
  int64_t y, m, d;
  // Anything after the date makes the whole text fail.
  if (!ScanDate(sc, y, m, d) || !sc.AtEnd()) return std::nullopt;
  return DaysFromCivil(y, m, d) + kDayOneOffset;
}

std::string ToWide(std::string_view text) {
  const QString q = publicfunction::ToQString(text);
  // Two bytes per UTF-16 code unit, in the order utf16() holds them in memory.
  return std::string(reinterpret_cast<const char*>(q.utf16()), static_cast<size_t>(q.size()) * 2);
}

std::string FromWide(std::string_view bytes) {
  QString q;
  // Halving rounds down, so an odd trailing byte is ignored.
  q.resize(static_cast<qsizetype>(bytes.size() / 2));
  for (qsizetype i = 0; i < q.size(); ++i)
    q[i] = QChar(static_cast<char16_t>(LoadLittle(bytes.substr(static_cast<size_t>(i) * 2, 2))));
  return publicfunction::ToGb(q);
}

}  // namespace

int32_t DayNumber(int year, int month, int day) {
  // Example: DayNumber(1970, 1, 1) is 0 + 719163 = 719163.
  return static_cast<int32_t>(DaysFromCivil(year, month, day) + kDayOneOffset);
}

double DateTimeValue(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const int64_t ms = DayNumber(year, month, day) * kMsPerDay +
                     ((hour * 60 + minute) * 60 + second) * int64_t{1000} + millisecond;
  return static_cast<double>(ms);
}

std::string FormatDateTime(double stored) {
  // Years 1 to 9999 only; anything else a file might hold is shown as the number it is.
  if (!std::isfinite(stored) || stored < static_cast<double>(kMsPerDay) ||
      stored >= static_cast<double>((DayNumber(9999, 12, 31) + 1) * kMsPerDay))
    return ShortestDouble(stored);
  // Rounds to whole milliseconds before splitting into day and time of day.
  const int64_t total = std::llround(stored);
  const int64_t day = total / kMsPerDay;
  // Whole seconds, as the date and time text has always shown them: a value that travels as text
  // (compaction, merge) loses its fraction of a second.
  const int64_t ms = total % kMsPerDay / 1000 * 1000;
  std::string text = FormatDay(day);
  // Midnight shows the date alone; 86400000 + 3723004 shows "0001-01-01 01:02:03".
  if (ms != 0) text += " " + FormatTimeOfDay(ms);
  return text;
}

std::optional<double> ParseDateTime(std::string_view text) {
  const std::string trimmed = publicfunction::Trim(text);
  if (trimmed.empty()) return std::nullopt;
  Scan sc{trimmed};
  int64_t y, m, d, ms = 0;
  bool ok = ScanDate(sc, y, m, d);
  // The time is optional; after the date, only spaces, then a time, then the end of the text are
  // accepted.
  if (ok && !sc.AtEnd()) ok = sc.Spaces() && ScanTime(sc, ms) && sc.AtEnd();
  // Quotes the untrimmed text the caller passed.
  if (!ok) NotA(text, u8"日期时间");
  return static_cast<double>((DaysFromCivil(y, m, d) + kDayOneOffset) * kMsPerDay + ms);
}

std::string ShortestDouble(double value) {
  char buffer[64];
  // to_chars with no format gives the shortest form that reads back exactly; 64 bytes is ample for
  // any double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string_view CutAtCharacter(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    // A GB18030 lead byte: "a" followed by a two-byte character, with maxBytes 2, gives "a".
    if (b >= 0x81 && b <= 0xFE) {
      const bool fourByte = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
      length = fourByte ? 4 : 2;
    }
    // Stops before a character that would cross the limit, so the result can be shorter than
    // maxBytes.
    if (i + length > maxBytes) break;
    i += length;
  }
  return text.substr(0, i);
}

std::optional<CalendarDay> CalendarDayOf(const FieldDef& field, std::string_view value) {
  int64_t day = 0;
  if (field.type == FieldType::DateTime) {
    // The same range and rounding as FormatDateTime.
    const double stored = LoadDouble(value);
    if (!std::isfinite(stored) || stored < static_cast<double>(kMsPerDay) ||
        stored >= static_cast<double>((DayNumber(9999, 12, 31) + 1) * kMsPerDay))
      return std::nullopt;
    day = std::llround(stored) / kMsPerDay;
  } else if (field.type == FieldType::Date) {
    // Reads the stored day as a signed 32-bit number, without a range check.
    day = static_cast<int32_t>(LoadLittle(value));
  } else {
    return std::nullopt;
  }
  CalendarDay civil{};
  // Uses the same conversion as FormatDay, so the parts match the text.
  CivilFromDays(day - kDayOneOffset, civil.year, civil.month, civil.day);
  return civil;
}

bool TextFormIsAscii(FieldType type) {
  switch (type) {
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Boolean:
      return true;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::WideString:
      return false;
  }
  // Reached only for a value outside the listed enumerators.
  return false;
}

std::string ValueToText(const FieldDef& field, std::string_view value) {
  switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
      return std::string(value);
    case FieldType::WideString:
      return FromWide(value);
    case FieldType::DateTime:
      return FormatDateTime(LoadDouble(value));
    case FieldType::Date:
      return FormatDay(static_cast<int32_t>(LoadLittle(value)));
    case FieldType::Time: {
      const int64_t ms = static_cast<int32_t>(LoadLittle(value));
      if (ms < 0 || ms >= kMsPerDay) return std::to_string(ms);
      return FormatTimeOfDay(ms);
    }
    case FieldType::Integer: {
      const uint64_t raw = LoadLittle(value);
      if (field.isUnsigned) return std::to_string(raw);
      const unsigned bits = static_cast<unsigned>(value.size() * 8);
      int64_t v = static_cast<int64_t>(raw);
      // Sign-extends from the stored width: two bytes FE FF give raw 65534, and with bit 15 set
      // the result is -2.
      if (bits < 64 && (raw >> (bits - 1)) & 1) v = static_cast<int64_t>(raw | (~uint64_t{0} << bits));
      return std::to_string(v);
    }
    case FieldType::Float:
      return ShortestDouble(LoadDouble(value));
    case FieldType::Boolean:
      // Any nonzero byte reads as True.
      return LoadLittle(value) != 0 ? "True" : "False";
  }
  return std::string(value);
}

TextTrip TripThroughText(const FieldDef& field, std::string_view value, std::string& changed) {
  switch (field.type) {
    case FieldType::String: {
      size_t limit = static_cast<size_t>(field.MaxVaryingLength());
      if (field.size > 0 && static_cast<size_t>(field.size) < limit) limit = static_cast<size_t>(field.size);
      // A non-empty string within the limit comes back whole from CutAtCharacter in TextToValue.
      // An empty one takes the long way and ends Unset, because empty text clears the field.
      if (!value.empty() && value.size() <= limit) return TextTrip::Unchanged;
      break;
    }
    case FieldType::Memo:
    case FieldType::Blob:
      if (!value.empty() && value.size() <= field.MaxVaryingLength()) return TextTrip::Unchanged;
      break;
    case FieldType::DateTime: {
      // Only an eight-byte value is answered here; other sizes take the long way.
      if (value.size() != 8) break;
      const double stored = LoadDouble(value);
      // Within the years the text form can show, the trip keeps the day and the whole seconds
      // (see FormatDateTime and ParseDateTime); everything else goes the long way.
      const int64_t end = (DayNumber(9999, 12, 31) + int64_t{1}) * kMsPerDay;
      if (!std::isfinite(stored) || stored < static_cast<double>(kMsPerDay) || stored >= static_cast<double>(end))
        break;
      const int64_t total = std::llround(stored);
      if (total >= end) break;  // rounds into the year 10000, which the text cannot hold
      // Cuts to whole seconds as the text form does: a stored 86401500 gives back 86401000, so the
      // trip is Changed.
      const double back = static_cast<double>(total / kMsPerDay * kMsPerDay + total % kMsPerDay / 1000 * 1000);
      if (back == stored) return TextTrip::Unchanged;
      changed = StoreDouble(back);
      return TextTrip::Changed;
    }
    default:
      break;
  }
  // The general path; it throws whatever TextToValue throws for the text.
  const std::optional<std::string> back = TextToValue(field, ValueToText(field, value));
  if (!back) return TextTrip::Unset;
  if (*back == value) return TextTrip::Unchanged;
  changed = *back;
  return TextTrip::Changed;
}

std::optional<std::string> TextToValue(const FieldDef& field, std::string_view text) {
  if (text.empty()) return std::nullopt;
  switch (field.type) {
    case FieldType::String: {
      size_t limit = static_cast<size_t>(field.MaxVaryingLength());
      if (field.size > 0 && static_cast<size_t>(field.size) < limit) limit = static_cast<size_t>(field.size);
      const std::string_view cut = CutAtCharacter(text, limit);
      // Empty when the first character alone exceeds the limit, such as a limit of 1 and a text
      // opening with a two-byte character; the field is then cleared.
      if (cut.empty()) return std::nullopt;
      return std::string(cut);
    }
    case FieldType::Memo:
    case FieldType::Blob:
      return std::string(CutAtCharacter(text, static_cast<size_t>(field.MaxVaryingLength())));
    case FieldType::WideString: {
      std::string wide = ToWide(text);
      // Rounded down to an even count so that the cut never splits a two-byte unit.
      const size_t limit = static_cast<size_t>(field.MaxVaryingLength()) & ~size_t{1};
      if (wide.size() > limit) wide.resize(limit);
      return wide;
    }
    case FieldType::DateTime: {
      const std::optional<double> v = ParseDateTime(text);
      if (!v) return std::nullopt;
      return StoreDouble(*v);
    }
    case FieldType::Date: {
      const std::string trimmed = publicfunction::Trim(text);
      if (trimmed.empty()) return std::nullopt;
      const auto day = ParseDay(trimmed);
      if (!day) NotA(text, u8"日期");
      // Every valid date has a day number between 1 and 3652059, which four bytes hold.
      return StoreLittle(static_cast<uint64_t>(*day), 4);
    }
    case FieldType::Time: {
      const std::string trimmed = publicfunction::Trim(text);
      if (trimmed.empty()) return std::nullopt;
      Scan sc{trimmed};
      int64_t ms;
      if (!ScanTime(sc, ms) || !sc.AtEnd()) NotA(text, u8"时间");
      return StoreLittle(static_cast<uint64_t>(ms), 4);
    }
    case FieldType::Integer: {
      const std::string trimmed = publicfunction::Trim(text);
      if (trimmed.empty()) return std::nullopt;
      const char* first = trimmed.data();
      const char* last = first + trimmed.size();
      // from_chars rejects a leading '+', so it is skipped here; "+-5" still fails afterwards.
      if (*first == '+') ++first;
      const unsigned bits = field.valueWidth * 8u;
      if (field.isUnsigned) {
        uint64_t v;
        const auto r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last || (bits < 64 && v >> bits)) NotA(text, u8"整数");
        return StoreLittle(v, field.valueWidth);
      }
      int64_t v;
      const auto r = std::from_chars(first, last, v);
      // For a two-byte field, lo is -32768 and hi is 32767, so "40000" fails. A value beyond
      // int64_t fails through r.ec.
      const int64_t lo = bits < 64 ? -(int64_t{1} << (bits - 1)) : INT64_MIN;
      const int64_t hi = bits < 64 ? (int64_t{1} << (bits - 1)) - 1 : INT64_MAX;
      if (r.ec != std::errc() || r.ptr != last || v < lo || v > hi) NotA(text, u8"整数");
      return StoreLittle(static_cast<uint64_t>(v), field.valueWidth);
    }
    case FieldType::Float: {
      const std::string trimmed = publicfunction::Trim(text);
      if (trimmed.empty()) return std::nullopt;
      const char* first = trimmed.data();
      const char* last = first + trimmed.size();
      if (*first == '+') ++first;
      double v;
      const auto r = std::from_chars(first, last, v);
      // from_chars accepts "inf" and "nan", which the isfinite test then rejects.
      if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) NotA(text, u8"数值");
      return StoreDouble(v);
    }
    case FieldType::Boolean: {
      const std::string t = publicfunction::UpperCaseAscii(publicfunction::Trim(text));
      if (t.empty()) return std::nullopt;
      // Uppercasing makes the match case-insensitive, so "yes" and "t" pass; the value is stored
      // in two bytes.
      if (t == "TRUE" || t == "T" || t == "1" || t == "YES") return StoreLittle(1, 2);
      if (t == "FALSE" || t == "F" || t == "0" || t == "NO") return StoreLittle(0, 2);
      // Throws, so Boolean never falls through to the next case.
      NotA(text, u8"布尔值");
    }
  }
  // Reached only for a type outside the listed enumerators; the text is stored as given.
  return std::string(text);
}

}  // namespace data
