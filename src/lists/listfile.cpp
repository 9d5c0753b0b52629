#include "listfile.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

#include "filesystem.h"
#include "gbtext.h"

namespace lists {

Entries ParseListText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  Entries entries;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      entries.emplace_back(text.substr(start));
      break;
    }
    entries.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return entries;
}

std::string FormatListText(const Entries& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    text += entry;
    text += "\r\n";
  }
  return text;
}

Entries ReadListFile(std::string_view path) { return ParseListText(platform::ReadWholeFile(path)); }

void WriteListFile(std::string_view path, const Entries& entries) {
  platform::WriteFileAtomic(path, FormatListText(entries));
}

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

std::string_view BomOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8Bom:
      return kUtf8Bom;
    case Encoding::Utf16Le:
      return kUtf16LeBom;
    case Encoding::Utf16Be:
      return kUtf16BeBom;
    case Encoding::Gbk:
    case Encoding::Utf8:
      break;
  }
  return {};
}

QStringConverter::Encoding ConverterOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf16Le:
      return QStringConverter::Utf16LE;
    case Encoding::Utf16Be:
      return QStringConverter::Utf16BE;
    default:
      return QStringConverter::Utf8;
  }
}

// The text of bytes in a Unicode encoding, or nothing when they are not valid in it. The caller
// has taken the byte-order mark off; a second one belongs to the text.
std::optional<QString> DecodeStrictly(std::string_view bytes, Encoding encoding) {
  const QStringConverter::Encoding converter = ConverterOf(encoding);
  if (converter != QStringConverter::Utf8 && bytes.size() % 2 != 0) return std::nullopt;
  QStringDecoder decoder(converter, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (decoder.hasError()) return std::nullopt;
  // The UTF-16 decoder passes halves of pairs through; a lone one is no text.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (text[i].isSurrogate()) return std::nullopt;
  }
  return text;
}

// Chinese (and the Japanese and fullwidth forms that come with it): the radicals up to the end
// of the unified ideographs, the compatibility ideographs, the fullwidth forms and the
// supplementary ideographs.
bool HoldsChinese(const QString& text) {
  for (const char32_t c : text.toUcs4())
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
        (c >= 0x20000 && c <= 0x3FFFF))
      return true;
  return false;
}

struct Detected {
  Encoding encoding = Encoding::Gbk;
  QString text;  // the decoded text, for every encoding but GBK
};

// GBK text can be valid UTF-8 by chance: a lead byte C2..DF followed by a trail byte A1..BF is a
// two-byte UTF-8 sequence, so a name like "郑伟" (D6 A3 CE B0) is valid UTF-8 of a Hebrew and a
// Greek letter; about one two-character name in forty is. UTF-8 Chinese, on the other hand,
// always holds three-byte sequences of ideographs. So a file without a mark counts as UTF-8 only
// when all of it is valid UTF-8 and it holds at least one Chinese character. For GBK to pass
// that it must read like the garbage UTF-8 shows when read as GBK (e.g. "韬拌川", E8 BA B0 E8 B4
// A8), which no real name list holds. What is given up: a UTF-8 list without a mark that holds no
// Chinese (accented Latin names only) is read as GBK and shows garbled. Neither mistake costs a
// byte of the file: a list that did not change is not written, and one that did gets its old
// entries back in the bytes they were read from; only names added then are in the other encoding.
Detected Detect(std::string_view bytes) {
  const auto marked = [&](std::string_view bom, Encoding encoding) -> std::optional<Detected> {
    if (!bytes.starts_with(bom)) return std::nullopt;
    if (auto text = DecodeStrictly(bytes.substr(bom.size()), encoding)) return Detected{encoding, std::move(*text)};
    return std::nullopt;
  };
  if (auto found = marked(kUtf8Bom, Encoding::Utf8Bom)) return *found;
  if (auto found = marked(kUtf16LeBom, Encoding::Utf16Le)) return *found;
  if (auto found = marked(kUtf16BeBom, Encoding::Utf16Be)) return *found;
  if (auto text = DecodeStrictly(bytes, Encoding::Utf8); text && HoldsChinese(*text))
    return Detected{Encoding::Utf8, std::move(*text)};
  // A mark whose text is not valid in its encoding is no mark: the bytes are read as they are.
  return Detected{};
}

std::string TextOf(std::string_view bytes, const Detected& detected) {
  return detected.encoding == Encoding::Gbk ? std::string(bytes) : publicfunction::ToGb(detected.text);
}

// Line breaks and further NULs after the first NUL hold no name; anything else does.
bool LosesTextAfterNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul != std::string_view::npos &&
         text.find_first_not_of(std::string_view("\0\r\n", 3), nul) != std::string_view::npos;
}

}  // namespace

Encoding DetectEncoding(std::string_view bytes) { return Detect(bytes).encoding; }

std::string DecodeListText(std::string_view bytes) { return TextOf(bytes, Detect(bytes)); }

ListText DecodeListFile(std::string_view bytes) {
  const Detected detected = Detect(bytes);
  const std::string text = TextOf(bytes, detected);
  return {ParseListText(text), detected.encoding, LosesTextAfterNul(text)};
}

std::string EncodeListFile(const Entries& entries, Encoding encoding) {
  const std::string text = FormatListText(entries);
  if (encoding == Encoding::Gbk) return text;
  QStringEncoder encoder(ConverterOf(encoding), QStringConverter::Flag::Stateless);
  const QByteArray encoded = encoder.encode(publicfunction::ToQString(text));
  std::string bytes(BomOf(encoding));
  bytes.append(encoded.constData(), static_cast<size_t>(encoded.size()));
  return bytes;
}

ListText ReadList(std::string_view path) { return DecodeListFile(platform::ReadWholeFile(path)); }

void WriteList(std::string_view path, const Entries& entries, Encoding encoding) {
  platform::WriteFileAtomic(path, EncodeListFile(entries, encoding));
}

}  // namespace lists
