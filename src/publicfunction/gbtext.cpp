#include "gbtext.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace publicfunction {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // escape of byte b (>= 0x80) is U+DC00 + b

bool IsLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsTwoByteTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }
bool IsDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// Length of the GB18030 character that starts at i, judged by byte ranges only; 0 when the byte
// cannot start a character.
size_t UnitLength(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  if (!IsLead(b) || i + 1 >= s.size()) return 0;
  const auto b2 = static_cast<unsigned char>(s[i + 1]);
  if (IsTwoByteTrail(b2)) return 2;
  if (IsDigit(b2) && i + 3 < s.size() && IsLead(static_cast<unsigned char>(s[i + 2])) &&
      IsDigit(static_cast<unsigned char>(s[i + 3])))
    return 4;
  return 0;
}

// Opening a converter costs more than converting a name with it, and a list of thousands of
// names converts each: every thread keeps one of each. Stateless, a call starts afresh whatever
// the one before it met.
QString DecodeRun(std::string_view run) {
  thread_local QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
  return decoder.decode(QByteArrayView(run.data(), static_cast<qsizetype>(run.size())));
}

QByteArray EncodeRun(QStringView run) {
  thread_local QStringEncoder encoder("GB18030", QStringEncoder::Flag::Stateless);
  return encoder.encode(run);
}

bool SameBytes(const QByteArray& a, std::string_view b) {
  return static_cast<size_t>(a.size()) == b.size() && std::equal(b.begin(), b.end(), a.constData());
}

// A run accepted only when it decodes and encodes back to the same bytes: unassigned four-byte
// codes and the like decode to U+FFFD, which would not round-trip, so they are escaped instead.
bool RoundTrips(std::string_view run, QString& decoded) {
  decoded = DecodeRun(run);
  return SameBytes(EncodeRun(decoded), run);
}

void AppendEscape(QString& out, unsigned char b) { out.append(QChar(char16_t(kEscapeBase + b))); }

}  // namespace

QString ToQString(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  size_t i = 0;
  while (i < bytes.size()) {
    if (UnitLength(bytes, i) == 0) {
      AppendEscape(out, static_cast<unsigned char>(bytes[i]));
      ++i;
      continue;
    }
    // Gather the longest stretch that looks like whole characters and decode it in one call.
    size_t end = i;
    while (end < bytes.size()) {
      const size_t n = UnitLength(bytes, end);
      if (n == 0) break;
      end += n;
    }
    QString decoded;
    if (RoundTrips(bytes.substr(i, end - i), decoded)) {
      out += decoded;
      i = end;
      continue;
    }
    // Something inside does not round-trip: take characters one by one up to the first that
    // fails, escape its lead byte and start afresh after it (its second byte may begin a character).
    while (i < end) {
      const size_t n = UnitLength(bytes, i);
      if (!RoundTrips(bytes.substr(i, n), decoded)) {
        AppendEscape(out, static_cast<unsigned char>(bytes[i]));
        ++i;
        break;
      }
      out += decoded;
      i += n;
    }
  }
  return out;
}

std::string ToGb(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()) * 2);
  qsizetype start = 0;
  const auto flush = [&](qsizetype end) {
    if (end > start) {
      const QByteArray encoded = EncodeRun(QStringView(text).mid(start, end - start));
      out.append(encoded.constData(), static_cast<size_t>(encoded.size()));
    }
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // The low half of a surrogate pair may fall in the escape range; only a lone one is an escape.
    const bool paired = i > 0 && text[i - 1].isHighSurrogate();
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && !paired) {
      flush(i);
      out.push_back(static_cast<char>(c - kEscapeBase));
      start = i + 1;
    }
  }
  flush(text.size());
  return out;
}

QString QStr(std::u8string_view utf8) {
  return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), static_cast<qsizetype>(utf8.size()));
}

std::string Gb(std::u8string_view utf8) { return ToGb(QStr(utf8)); }

bool DecodesCleanly(std::string_view bytes) {
  const QString text = ToQString(bytes);
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate())) return false;
  return true;
}

}  // namespace publicfunction
