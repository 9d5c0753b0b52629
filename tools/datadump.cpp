/*
 * Writes a record store as JSON Lines. The first line lists each field's name, type and size, and
 * each following line is an array holding one record's field texts. Converter decodes a text from
 * the chosen code page into UTF-8, and JsonString quotes and escapes those bytes into the line
 * being built. The converter is built first, so an unknown code page throws before any output is
 * written.
 */
#include "datadump.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include "error.h"
#include "gbtext.h"

namespace tools {

namespace {

void JsonString(const QByteArray& utf8, std::string& out) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

class Converter {
 public:
  // A test decoder is built here only to reject an unknown name early. An empty name means the
  // GB18030 path in ToUtf8.
  explicit Converter(const std::string& codepage) : codepage_(codepage) {
    if (!codepage_.empty()) {
      QStringDecoder probe(codepage_.c_str());
      if (!probe.isValid())
        throw platform::Error(publicfunction::Gb(u8"未知的代码页: ") + codepage_);
    }
  }
  QByteArray ToUtf8(const std::string& bytes) const {
    if (codepage_.empty()) return publicfunction::ToQString(bytes).toUtf8();
    // Each call gets a new decoder, so no partial-character state carries over from one text to
    // the next.
    QStringDecoder decoder(codepage_.c_str());
    return QString(decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())))).toUtf8();
  }

 private:
  std::string codepage_;
};

}  // namespace

void DumpJsonLines(const data::RecordStore& store, const std::string& codepage, std::ostream& out) {
  const Converter converter(codepage);
  const std::vector<data::FieldDef>& fields = store.FieldDefs();
  std::string line = "{\"fields\":[";
  for (size_t f = 0; f < fields.size(); ++f) {
    if (f) line += ',';
    line += "{\"name\":";
    JsonString(converter.ToUtf8(fields[f].name), line);
    line += ",\"type\":\"";
    line += data::FieldTypeName(fields[f].type);
    line += "\",\"size\":" + std::to_string(fields[f].size) + "}";
  }
  line += "]}\n";
  out << line;

  for (size_t r = 0; r < static_cast<size_t>(store.RecordCount()); ++r) {
    line = "[";
    for (size_t f = 0; f < fields.size(); ++f) {
      if (f) line += ',';
      // An unset field becomes JSON null, which keeps it apart from a field set to an empty text.
      if (!store.IsSetAt(r, f)) {
        line += "null";
        continue;
      }
      const std::string text = store.TextAt(r, f);
      switch (fields[f].type) {
        case data::FieldType::Blob: {
          const QByteArray raw(text.data(), static_cast<qsizetype>(text.size()));
          // Blob bytes may not be valid text, so they are written as base64 instead.
          JsonString(raw.toBase64(), line);
          break;
        }
        case data::FieldType::WideString:  // its text form is GB18030 whatever the file's code page
          JsonString(publicfunction::ToQString(text).toUtf8(), line);
          break;
        default:
          JsonString(converter.ToUtf8(text), line);
      }
    }
    line += "]\n";
    out << line;
  }
}

}  // namespace tools
