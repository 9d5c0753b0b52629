#include "vcard.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

#include "contactschema.h"
#include "error.h"
#include "filesystem.h"
#include "gbtext.h"
#include "progress.h"
#include "recordstore.h"
#include "textrules.h"

namespace exchange {

using publicfunction::Gb;
using publicfunction::QStr;

namespace {

// ---- reading --------------------------------------------------------------------------------

std::string Upper(std::string_view text) { return publicfunction::UpperCaseAscii(text); }

// The index of the first `wanted` byte outside double quotes, or npos.
size_t FindUnquoted(std::string_view text, char wanted, size_t from = 0) {
  bool quoted = false;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == wanted && !quoted) return i;
  }
  return std::string_view::npos;
}

std::vector<std::string_view> SplitUnquoted(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t end; (end = FindUnquoted(text, separator, start)) != std::string_view::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

struct Property {
  std::string name;  // upper case, without its group ("item1.")
  std::vector<std::pair<std::string, std::string>> params;  // name in upper case; a 2.1 bare value gets its name
  std::string value;  // the raw bytes after the colon
  bool Has(std::string_view param, std::string_view wanted) const {
    for (const auto& [n, v] : params)
      if (n == param && Upper(v) == wanted) return true;
    return false;
  }
  std::optional<std::string> Param(std::string_view param) const {
    for (const auto& [n, v] : params)
      if (n == param) return v;
    return std::nullopt;
  }
};

std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::optional<Property> ParseProperty(std::string_view line) {
  const size_t colon = FindUnquoted(line, ':');
  if (colon == std::string_view::npos) return std::nullopt;
  Property property;
  const std::vector<std::string_view> parts = SplitUnquoted(line.substr(0, colon), ';');
  std::string_view name = publicfunction::TrimView(parts.front());
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
  property.name = Upper(name);
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string_view param = publicfunction::TrimView(parts[i]);
    if (param.empty()) continue;
    if (const size_t equals = param.find('='); equals != std::string_view::npos) {
      property.params.emplace_back(Upper(publicfunction::TrimView(param.substr(0, equals))),
                                   Unquote(publicfunction::TrimView(param.substr(equals + 1))));
    } else {
      // 2.1 writes bare values: "TEL;CELL;PREF", "NOTE;QUOTED-PRINTABLE".
      const std::string bare = Upper(param);
      const bool encoding = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT";
      property.params.emplace_back(encoding ? "ENCODING" : "TYPE", bare);
    }
  }
  property.value = std::string(line.substr(colon + 1));
  return property;
}

bool IsQuotedPrintable(const Property& property) {
  return property.Has("ENCODING", "QUOTED-PRINTABLE");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

QString DecodeCharset(std::string_view bytes, const std::optional<std::string>& charset) {
  const auto utf8 = [&] { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); };
  if (!charset) return IsValidUtf8(bytes) ? utf8() : publicfunction::ToQString(bytes);
  const std::string name = Upper(*charset);
  if (name == "UTF-8" || name == "UTF8") return utf8();
  if (name.starts_with("GB") || name == "CP936" || name == "X-GBK" || name == "EUC-CN")
    return publicfunction::ToQString(bytes);
  QStringDecoder decoder(name.c_str());
  if (decoder.isValid()) return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return IsValidUtf8(bytes) ? utf8() : publicfunction::ToQString(bytes);
}

// The value's parts separated by unescaped semicolons, each unescaped: \\ \; \, and, from
// version 3.0 on, \n. A structured value (N, ADR, ORG) has several parts; any other is taken
// whole, with its semicolons.
std::vector<QString> Unescape(const QString& value, bool structured, bool newlineEscapes) {
  std::vector<QString> parts(1);
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c == u'\\' && i + 1 < value.size()) {
      const QChar next = value[i + 1];
      // \" and \: are not vCard escapes, but some exporters write them for a plain quote and colon.
      if (next == u'\\' || next == u';' || next == u',' || next == u'"' || next == u':') {
        parts.back() += next;
        ++i;
        continue;
      }
      if (newlineEscapes && (next == u'n' || next == u'N')) {
        parts.back() += u'\n';
        ++i;
        continue;
      }
    }
    if (c == u';' && structured)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

bool IsCjk(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || c.isSurrogate();
}

bool HasCjk(const QString& text) {
  for (const QChar c : text)
    if (IsCjk(c)) return true;
  return false;
}

QString WithoutSpaces(QString text) {
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  return text;
}

QString JoinNonEmpty(const std::vector<QString>& parts, const QString& separator) {
  QStringList kept;
  for (const QString& part : parts)
    if (!part.trimmed().isEmpty()) kept << part.trimmed();
  return kept.join(separator);
}

// One card's properties turned into a person.
class CardReader {
 public:
  void Add(Property property) {
    // A value in base64 (a photo, tens of kilobytes) is never read: not kept until the card ends.
    if (const std::optional<std::string> encoding = property.Param("ENCODING");
        encoding && (Upper(*encoding) == "BASE64" || Upper(*encoding) == "B"))
      property.value.clear();
    properties_.push_back(std::move(property));
  }
  Person Take();

 private:
  // The property's value as text, its parts when structured.
  std::vector<QString> Value(const Property& property, bool structured) const;
  std::vector<Property> properties_;
};

std::vector<QString> CardReader::Value(const Property& property, bool structured) const {
  std::string bytes = IsQuotedPrintable(property) ? DecodeQuotedPrintable(property.value) : property.value;
  bool newlineEscapes = true;
  for (const Property& p : properties_)
    if (p.name == "VERSION") newlineEscapes = publicfunction::Trim(p.value) != "2.1";
  return Unescape(DecodeCharset(bytes, property.Param("CHARSET")), structured, newlineEscapes);
}

Person CardReader::Take() {
  QString fn, family, given, middle, birthday, occupation, introducer, leader;
  std::vector<QString> address;
  QStringList phones, notes;
  std::vector<std::pair<QString, QString>> unfiled;  // label, value
  const auto keep = [&](const char8_t* label, const QString& value) {
    if (!value.trimmed().isEmpty()) unfiled.emplace_back(QStr(label), value.trimmed());
  };
  for (const Property& property : properties_) {
    const std::optional<std::string> encoding = property.Param("ENCODING");
    if (encoding && (Upper(*encoding) == "BASE64" || Upper(*encoding) == "B")) continue;
    const std::string& name = property.name;
    if (name == "FN") {
      if (fn.isEmpty()) fn = Value(property, false).front().trimmed();
    } else if (name == "N") {
      if (!family.isEmpty() || !given.isEmpty()) continue;
      std::vector<QString> parts = Value(property, true);
      parts.resize(std::max<size_t>(parts.size(), 3));
      family = parts[0].trimmed();
      given = parts[1].trimmed();
      middle = parts[2].trimmed();
    } else if (name == "TEL") {
      QString number = WithoutSpaces(Value(property, false).front());
      if (number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive)) number = number.mid(4);
      if (!number.isEmpty() && !phones.contains(number)) phones << number;
    } else if (name == "ADR") {
      if (address.empty()) address = Value(property, true);
    } else if (name == "ORG") {
      keep(u8"单位", JoinNonEmpty(Value(property, true), QStringLiteral(" ")));
    } else if (name == "EMAIL") {
      keep(u8"邮箱", Value(property, false).front());
    } else if (name == "URL") {
      keep(u8"网址", Value(property, false).front());
    } else if (name == "X-WECHAT" || name == "X-WEIXIN") {
      keep(u8"微信", Value(property, false).front());
    } else if (name == "X-QQ") {
      keep(u8"QQ", Value(property, false).front());
    } else if (name == "IMPP") {
      keep(u8"即时通讯", Value(property, false).front());
    } else if (name == "X-RIVAVARU-INTRODUCER") {
      if (introducer.isEmpty()) introducer = Value(property, false).front().trimmed();
    } else if (name == "X-RIVAVARU-LEADER") {
      if (leader.isEmpty()) leader = Value(property, false).front().trimmed();
    } else if (name == "TITLE") {
      if (occupation.isEmpty()) occupation = Value(property, false).front().trimmed();
    } else if (name == "NOTE") {
      const QString note = Value(property, false).front().trimmed();
      if (!note.isEmpty()) notes << note;
    } else if (name == "BDAY") {
      if (!birthday.isEmpty()) continue;
      birthday = Value(property, false).front().trimmed();
      // An iPhone stores a birthday without a year under a stand-in year it names.
      const std::optional<std::string> omitted = property.Param("X-APPLE-OMIT-YEAR");
      if (omitted && birthday.startsWith(QString::fromStdString(*omitted)))
        birthday = QStringLiteral("--") + birthday.mid(static_cast<qsizetype>(omitted->size())).remove(u'-');
    }
  }

  QString name = fn;
  if (HasCjk(family + given + middle)) {
    // FN is the name as its owner wrote it ("李 四" stays so); only a Chinese name shown in the
    // Western order ("四 李") is turned round.
    const QString compact = WithoutSpaces(fn);
    if (fn.isEmpty() || (compact == WithoutSpaces(given + middle + family) &&
                         compact != WithoutSpaces(family + middle + given)))
      name = family + middle + given;
  } else if (name.isEmpty()) {
    name = JoinNonEmpty({given, middle, family}, QStringLiteral(" "));
  }

  Person person;
  const auto set = [&](const std::string& field, const QString& text) {
    if (!text.trimmed().isEmpty()) person[field] = publicfunction::ToGb(text);
  };
  set(data::kFieldName, name);
  set(data::kFieldPhone, phones.join(u' '));
  if (!address.empty()) {
    address.resize(std::max<size_t>(address.size(), 7));
    const auto& [pobox, extended, street, locality, region, postal, country] =
        std::tie(address[0], address[1], address[2], address[3], address[4], address[5], address[6]);
    if (HasCjk(JoinNonEmpty(address, QString()))) {
      const bool china = country.trimmed() == QStr(u8"中国") ||
                         country.trimmed().compare(QStringLiteral("China"), Qt::CaseInsensitive) == 0;
      // A municipality (北京, 上海, 天津, 重庆) is region and city at once: said once.
      const bool sameCity = region.trimmed() == locality.trimmed();
      QString text = JoinNonEmpty(
          {china ? QString() : country, sameCity ? QString() : region, locality, street, extended, pobox}, QString());
      if (!postal.trimmed().isEmpty()) text += u' ' + postal.trimmed();
      set(data::kFieldAddress, text);
    } else {
      set(data::kFieldAddress,
          JoinNonEmpty({street, extended, pobox, locality, region, postal, country}, QStringLiteral(", ")));
    }
  }
  set(data::kFieldOccupation, occupation);
  set(data::kFieldIntroducer, introducer);
  set(data::kFieldSeniorDirector, leader);
  if (!birthday.isEmpty()) person[data::kFieldBirthDate] = NormalizeDate(publicfunction::ToGb(birthday));
  set(data::kFieldRemarks, notes.join(QStringLiteral("\r\n")));
  for (const auto& [label, value] : unfiled)
    person.unfiled.emplace_back(publicfunction::ToGb(label), publicfunction::ToGb(value));
  return person;
}

// The file's lines, unfolded, one at a time: a line starting with a space or a tab continues the
// one before (without that space), and a quoted-printable value ending in "=" continues on the
// next line. One at a time, because a file of photos unfolded all at once was held twice.
class LogicalLines {
 public:
  explicit LogicalLines(std::string_view text) : text_(text) {}

  std::optional<std::string> Next() {
    while (More()) {
      std::string line(Physical());
      if (publicfunction::IsBlank(line)) continue;
      if (const auto property = ParseProperty(line); property && IsQuotedPrintable(*property))
        while (line.ends_with('=') && More()) {
          line.pop_back();
          line += Physical();
        }
      while (More() && !Peek().empty() && (Peek()[0] == ' ' || Peek()[0] == '\t')) line += Physical().substr(1);
      return line;
    }
    return std::nullopt;
  }

 private:
  // Whether a physical line is left: after a line break at the very end, an empty one is.
  bool More() const { return start_ <= text_.size(); }
  size_t End() const {
    const size_t end = text_.find('\n', start_);
    return end == std::string_view::npos ? text_.size() : end;
  }
  // The next physical line without its line break.
  std::string_view Peek() const {
    std::string_view line = text_.substr(start_, End() - start_);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }
  std::string_view Physical() {
    const std::string_view line = Peek();
    start_ = End() + 1;
    return line;
  }

  std::string_view text_;
  size_t start_ = 0;
};

// ---- writing --------------------------------------------------------------------------------

// Family names of two characters; any other Chinese name has a family name of one.
bool IsCompoundFamilyName(const QString& start) {
  static const QStringList names =
      QStr(u8"欧阳 司马 上官 诸葛 东方 皇甫 尉迟 公孙 慕容 长孙 宇文 司徒 司空 夏侯 轩辕 令狐 端木 独孤 南宫 西门 "
           u8"百里 呼延 澹台 公冶 申屠 太史 淳于 单于 钟离 闻人 赫连 万俟 拓跋 东郭 左丘 梁丘 第五")
          .split(u' ');
  return names.contains(start);
}

std::pair<QString, QString> SplitName(const QString& name) {
  if (HasCjk(name)) {
    qsizetype familyLength = name.size() > 2 && IsCompoundFamilyName(name.left(2)) ? 2 : 1;
    if (name.front().isHighSurrogate() && name.size() > 1) familyLength = 2;
    return {name.left(familyLength), name.mid(familyLength)};
  }
  const qsizetype space = name.trimmed().lastIndexOf(u' ');
  if (space < 0) return {QString(), name};
  return {name.mid(space + 1).trimmed(), name.left(space).trimmed()};
}

QString Escape(QString text) {
  text.replace(u'\\', QStringLiteral("\\\\"));
  text.replace(u';', QStringLiteral("\\;"));
  text.replace(u',', QStringLiteral("\\,"));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  text.replace(u'\r', QStringLiteral("\\n"));
  text.replace(u'\n', QStringLiteral("\\n"));
  return text;
}

// A content line in UTF-8, folded so no line is longer than 75 bytes, never inside a character.
void AppendLine(std::string& out, const QString& line) {
  const std::string bytes = line.toStdString();
  size_t lineStart = 0;  // where the current physical line started in bytes
  size_t limit = 75;
  for (size_t i = 0; i < bytes.size();) {
    size_t length = 1;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0xF0) length = 4;
    else if (b >= 0xE0) length = 3;
    else if (b >= 0xC0) length = 2;
    if (i + length - lineStart > limit) {
      out += "\r\n ";
      lineStart = i;
      limit = 74;  // the space that starts a continuation counts
    }
    out.append(bytes, i, length);
    i += length;
  }
  out += "\r\n";
}

bool IsMobile(const QString& number) {
  QString digits;
  for (const QChar c : number)
    if (c.isDigit()) digits += c;
  if (digits.startsWith(QStringLiteral("86")) && digits.size() == 13) digits = digits.mid(2);
  return digits.size() == 11 && digits.startsWith(u'1');
}

}  // namespace

VCards ParseVCards(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  VCards read;
  std::optional<CardReader> card;
  bool cardDamaged = false;  // the open card has lines that are no properties
  bool inJunk = false;       // within a stretch of lines outside any card
  int depth = 0;             // cards nested in a card (2.1's AGENT) are left aside
  std::string previous;      // the name of the open card's property before this line
  const auto close = [&](bool ended) {
    read.people.push_back(card->Take());
    if (!ended) ++read.incomplete;
    if (cardDamaged) ++read.damaged;
    card.reset();
    cardDamaged = false;
  };
  LogicalLines lines(bytes);
  for (std::optional<std::string> line = lines.Next(), next; line; line = std::move(next)) {
    next = lines.Next();  // the line after, for a card that begins inside another
    std::optional<Property> property = ParseProperty(*line);
    // Only BEGIN and END are read for their value here; a photo's is no copy worth making.
    const bool bounds = property && (property->name == "BEGIN" || property->name == "END");
    const std::string value = bounds ? Upper(publicfunction::Trim(property->value)) : std::string();
    if (property && property->name == "BEGIN" && value == "VCARD") {
      if (depth > 0) {
        // 2.1 writes the card of an AGENT inside its own; any other card starting before the
        // open one ended means that one never got its end, which must not cost the next card.
        const std::optional<Property> after = next ? ParseProperty(*next) : std::nullopt;
        const std::string version = after && after->name == "VERSION" ? publicfunction::Trim(after->value) : "";
        if (previous == "AGENT" && version != "3.0" && version != "4.0") {
          ++depth;
          continue;
        }
        close(false);
      }
      card.emplace();
      depth = 1;
      inJunk = false;
      previous.clear();
    } else if (property && property->name == "END" && value == "VCARD" && depth > 0) {
      if (--depth == 0) close(true);
    } else if (depth == 1) {
      if (property) {
        previous = property->name;
        card->Add(std::move(*property));
      } else {
        cardDamaged = true;
      }
    } else if (depth == 0 && !inJunk) {
      // Bytes between cards are what is left of something: worth telling, once per stretch.
      ++read.damaged;
      inJunk = true;
    }
  }
  if (card) close(false);  // the file ends inside a card: what it had is kept
  return read;
}

VCards ReadVCardFile(const std::string& path) {
  VCards read = ParseVCards(platform::ReadWholeFile(path));
  if (read.people.empty())
    throw platform::Error(Gb(u8"文件 \"") + path + Gb(u8"\" 中没有可读的名片"), platform::ErrorCause::BadContent);
  return read;
}

std::string VCardBytes(const data::RecordStore& store, const std::vector<size_t>& rows) {
  const auto field = [&](const std::string& name) { return store.FindField(name); };
  const auto nameField = field(data::kFieldName), phoneField = field(data::kFieldPhone),
             addressField = field(data::kFieldAddress), birthField = field(data::kFieldBirthDate),
             occupationField = field(data::kFieldOccupation), remarksField = field(data::kFieldRemarks),
             introducerField = field(data::kFieldIntroducer), leaderField = field(data::kFieldSeniorDirector);
  const auto text = [&](size_t row, const std::optional<size_t>& f) {
    return f ? publicfunction::ToQString(publicfunction::Trim(store.TextAt(row, *f))) : QString();
  };
  std::string out;
  for (const size_t row : rows) {
    if (const auto done = static_cast<size_t>(&row - rows.data()); (done & 0x3FFF) == 0)
      platform::ReportProgress(done, rows.size());
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    const QString name = text(row, nameField);
    const auto [family, given] = SplitName(name);
    // FN as stored, spaces and all: an import finds the record by this very name.
    AppendLine(out, QStringLiteral("FN:") + Escape(name));
    AppendLine(out, QStringLiteral("N:") + Escape(family) + u';' + Escape(given) + QStringLiteral(";;;"));
    if (phoneField)
      for (const std::string& number : SplitPhones(store.TextAt(row, *phoneField))) {
        const QString phone = publicfunction::ToQString(number);
        AppendLine(out, (IsMobile(phone) ? QStringLiteral("TEL;TYPE=CELL:") : QStringLiteral("TEL;TYPE=VOICE:")) +
                            Escape(phone));
      }
    if (const QString address = text(row, addressField); !address.isEmpty())
      AppendLine(out, QStringLiteral("ADR;TYPE=HOME:;;") + Escape(address) + QStringLiteral(";;;;"));
    if (const QString birthday = text(row, birthField); !birthday.isEmpty())
      AppendLine(out, QStringLiteral("BDAY:") + birthday.left(10));
    if (const QString occupation = text(row, occupationField); !occupation.isEmpty())
      AppendLine(out, QStringLiteral("TITLE:") + Escape(occupation));
    // Who introduced the person tells namesakes apart; the program's own properties carry it.
    if (const QString introducer = text(row, introducerField); !introducer.isEmpty())
      AppendLine(out, QStringLiteral("X-RIVAVARU-INTRODUCER:") + Escape(introducer));
    if (const QString leader = text(row, leaderField); !leader.isEmpty())
      AppendLine(out, QStringLiteral("X-RIVAVARU-LEADER:") + Escape(leader));
    if (const QString remarks = text(row, remarksField); !remarks.isEmpty())
      AppendLine(out, QStringLiteral("NOTE:") + Escape(remarks));
    out += "END:VCARD\r\n";
  }
  return out;
}

void WriteVCardFile(const std::string& path, const data::RecordStore& store, const std::vector<size_t>& rows) {
  platform::WriteFileAtomic(path, VCardBytes(store, rows));
}

}  // namespace exchange
