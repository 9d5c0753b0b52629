#include "people.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

#include "contactschema.h"
#include "error.h"
#include "fieldtext.h"
#include "gbtext.h"
#include "progress.h"
#include "merge.h"
#include "recordstore.h"
#include "textrules.h"

namespace exchange {

using publicfunction::Gb;

namespace {

// The text a field holds after being set to text: cut to its width, in its form (a date-time as
// the store writes it). Values are compared in this form, or a date would differ from itself.
std::string AsStored(const data::FieldDef& field, std::string_view text) {
  const std::optional<std::string> value = data::TextToValue(field, text);
  return value ? data::ValueToText(field, *value) : std::string();
}

std::string Line(std::string_view label, std::string_view value) {
  std::string line(label);
  line += ": ";
  line += value;
  return line;
}

// A person's values as the record's fields take them, and the lines they leave for "备注".
struct Incoming {
  std::string name, introducer;                    // the key, as stored
  std::vector<std::pair<size_t, std::string>> values;  // field index, text as stored
  std::vector<std::string> phones;                 // normalized, dialable, each once
  std::vector<std::string> notes;                  // labelled lines
};

// The rule of an import, apart from where the records live: what a person brings, and what a
// record becomes with it. The real import and the count before it share it.
class Joiner {
 public:
  explicit Joiner(const std::vector<data::FieldDef>& fields) : fields_(fields) {
    for (size_t f = 0; f < fields.size(); ++f) {
      if (fields[f].name == data::kFieldName) name_ = f;
      if (fields[f].name == data::kFieldIntroducer) introducer_ = f;
      if (fields[f].name == data::kFieldPhone) phone_ = f;
      if (fields[f].name == data::kFieldRemarks) remarks_ = f;
      byName_.emplace(fields[f].name, f);
    }
  }

  // False (and counted) for a person without a name.
  bool Prepare(const Person& person, Incoming& in, ImportSummary& summary) const;
  // Joins the person's values to the record's (every field's text, in field order); true when the
  // record changes.
  bool Join(const Incoming& in, std::vector<std::string>& record, ImportSummary& summary) const;
  std::pair<std::string, std::string> Key(const Incoming& in) const { return {in.name, in.introducer}; }
  size_t FieldCount() const { return fields_.size(); }

 private:
  std::optional<std::string> Value(const data::FieldDef& field, std::string_view text, Incoming& in,
                                   ImportSummary& summary) const;

  const std::vector<data::FieldDef>& fields_;
  std::map<std::string, size_t> byName_;
  size_t name_ = 0, introducer_ = 0, phone_ = 0, remarks_ = 0;
};

std::optional<std::string> Joiner::Value(const data::FieldDef& field, std::string_view text, Incoming& in,
                                         ImportSummary& summary) const {
  std::string value = publicfunction::Trim(text);
  if (value.empty()) return std::nullopt;
  switch (field.type) {
    case data::FieldType::Memo:
      return WithLineBreaks(value, "\r\n");
    case data::FieldType::String: {
      value = WithLineBreaks(value, " ");
      const size_t limit = static_cast<size_t>(field.size);
      if (field.size > 0 && value.size() > limit) {
        // What the field cannot hold stays readable in "备注".
        in.notes.push_back(Line(Gb(u8"导入 ") + field.name, value));
        value = std::string(data::CutAtCharacter(value, limit));
        ++summary.cut;
      }
      return AsStored(field, value);
    }
    case data::FieldType::DateTime:
    case data::FieldType::Date: {
      const std::string written = WithLineBreaks(value, " ");
      value = NormalizeDate(written);
      if (value.empty()) return std::nullopt;  // a program's way of writing "no date"
      if (IsYearless(value)) {
        ++summary.yearless;
        in.notes.push_back(Line(Gb(u8"导入 ") + field.name, written));
        return std::nullopt;
      }
      try {
        return AsStored(field, value);
      } catch (const platform::Error&) {
        ++summary.badDates;
        in.notes.push_back(Line(Gb(u8"导入 ") + field.name, written));
        return std::nullopt;
      }
    }
    default:
      try {
        return AsStored(field, value);
      } catch (const platform::Error&) {
        ++summary.badDates;
        in.notes.push_back(Line(Gb(u8"导入 ") + field.name, WithLineBreaks(value, " ")));
        return std::nullopt;
      }
  }
}

bool Joiner::Prepare(const Person& person, Incoming& in, ImportSummary& summary) const {
  in = Incoming();
  const auto name = person.find(data::kFieldName);
  if (name == person.end() || publicfunction::IsBlank(name->second)) {
    ++summary.skipped;
    return false;
  }
  for (const auto& [fieldName, text] : person) {
    const auto found = byName_.find(fieldName);
    if (found == byName_.end()) {
      // A reader's field this store lacks: kept under its name rather than dropped.
      if (const std::string value = publicfunction::Trim(WithLineBreaks(text, " ")); !value.empty())
        in.notes.push_back(Line(fieldName, value));
      continue;
    }
    const size_t field = found->second;
    if (field == phone_) {
      for (const std::string& piece : SplitPhones(WithLineBreaks(text, " "))) {
        const std::string number = NormalizePhone(piece);
        if (number.empty()) continue;
        if (!IsDialable(number))
          in.notes.push_back(Line(data::kFieldPhone, publicfunction::Trim(piece)));
        else if (std::find(in.phones.begin(), in.phones.end(), number) == in.phones.end())
          in.phones.push_back(number);
      }
      continue;
    }
    std::optional<std::string> value = Value(fields_[field], text, in, summary);
    if (!value || value->empty()) continue;
    if (field == name_) in.name = *value;
    if (field == introducer_) in.introducer = *value;
    in.values.emplace_back(field, std::move(*value));
  }
  if (in.name.empty()) {
    ++summary.skipped;
    return false;
  }
  for (const auto& [label, text] : person.unfiled)
    if (const std::string value = publicfunction::Trim(WithLineBreaks(text, " ")); !value.empty())
      in.notes.push_back(Line(label, value));
  return true;
}

bool Joiner::Join(const Incoming& in, std::vector<std::string>& record, ImportSummary& summary) const {
  bool changed = false;
  std::vector<std::string> notes, extraNumbers;
  for (const auto& [field, value] : in.values) {
    std::string& stored = record[field];
    if (stored.empty()) {
      stored = value;
      changed = true;
    } else if (fields_[field].type == data::FieldType::Memo) {
      if (stored.find(value) == std::string::npos) {
        stored += "\r\n" + value;
        changed = true;
      }
    } else if (stored != value) {
      notes.push_back(Line(Gb(u8"导入 ") + fields_[field].name, value));
    }
  }
  if (!in.phones.empty()) {
    std::string& stored = record[phone_];
    std::set<std::string> known;
    for (const std::string& number : SplitPhones(stored)) known.insert(NormalizePhone(number));
    const auto limit = static_cast<size_t>(fields_[phone_].size);
    for (const std::string& number : in.phones) {
      if (known.contains(number)) continue;
      std::string longer = stored.empty() ? number : stored + ' ' + number;
      if (fields_[phone_].size > 0 && longer.size() > limit) {
        extraNumbers.push_back(Line(data::kFieldPhone, number));
        continue;
      }
      stored = std::move(longer);
      known.insert(number);
      changed = true;
    }
  }
  notes.insert(notes.end(), in.notes.begin(), in.notes.end());
  notes.insert(notes.end(), extraNumbers.begin(), extraNumbers.end());
  std::string& remarks = record[remarks_];
  for (const std::string& line : notes) {
    if (remarks.find(line) != std::string::npos) continue;
    if (!remarks.empty()) remarks += "\r\n";
    remarks += line;
    ++summary.notes;
    changed = true;
  }
  return changed;
}

}  // namespace

ImportSummary ImportPeople(data::RecordStore& store, const PeopleSource& people) {
  ImportSummary summary;
  const data::ControlsDisabledScope suspended(store);
  store.CheckBrowseMode();
  const Joiner joiner(store.FieldDefs());
  data::MergeByKey merge(store);
  Incoming in;
  std::vector<std::string> record(joiner.FieldCount()), before;
  const size_t count = people.Count();
  try {
    for (size_t index = 0; index < count; ++index) {
      if ((index & 0x3FFF) == 0) platform::ReportProgress(index, count);
      if (!joiner.Prepare(people.At(index), in, summary)) continue;
      data::RecordStore& target = merge.Seek(in.name, in.introducer);
      const bool added = merge.Appended();
      if (added && store.FindRecord(data::kFieldName, {in.name})) ++summary.namesakes;
      for (size_t f = 0; f < record.size(); ++f) record[f] = added ? std::string() : target.Fields(f).AsString();
      before = record;
      const bool changed = joiner.Join(in, record, summary);
      ++(added ? summary.added : changed ? summary.enriched : summary.upToDate);
      // A record that gets nothing is left as it is: not even posted.
      if (!changed && !added) continue;
      if (!added) target.Edit();
      for (size_t f = 0; f < record.size(); ++f)
        if (record[f] != before[f] || (added && !record[f].empty())) target.Fields(f).SetAsString(record[f]);
      target.Post();
      merge.Posted();
    }
  } catch (...) {
    merge.Flush();
    throw;
  }
  merge.Flush();
  store.First();
  return summary;
}

ImportSummary ImportPeople(data::RecordStore& store, const std::vector<Person>& people) {
  return ImportPeople(store, PeopleList(people));
}

namespace {

size_t KeyHash(const Incoming& in) {
  const size_t name = std::hash<std::string_view>{}(in.name);
  return name ^ (std::hash<std::string_view>{}(in.introducer) + 0x9E3779B97F4A7C15ULL + (name << 6) + (name >> 2));
}

}  // namespace

ImportSummary CountImport(const data::RecordStore& store, const PeopleSource& people) {
  ImportSummary summary;
  const Joiner joiner(store.FieldDefs());
  const std::string keyFields = data::kFieldName + ";" + data::kFieldIntroducer;
  // The records this import would add. Most people of a file have a key of their own, and the
  // record made of one person alone is that person's values again, so for them only where the
  // person is lies here, under the key's hash: the records are made again when a second person
  // brings the key, and from then on kept as they would be. Keeping every record took more than
  // the whole file.
  std::unordered_multimap<size_t, size_t> loneByHash;  // key hash -> the only person with the key so far
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> shared;
  Incoming in, first;
  ImportSummary counted;  // what the first person of a key did was counted when it came
  std::vector<std::string> record(joiner.FieldCount());
  const size_t count = people.Count();
  for (size_t index = 0; index < count; ++index) {
    if (!joiner.Prepare(people.At(index), in, summary)) continue;
    auto key = joiner.Key(in);
    if (const auto it = shared.find(key); it != shared.end()) {
      ++(joiner.Join(in, it->second, summary) ? summary.enriched : summary.upToDate);
      continue;
    }
    const size_t hash = KeyHash(in);
    auto [lone, lonesEnd] = loneByHash.equal_range(hash);
    for (; lone != lonesEnd; ++lone) {
      joiner.Prepare(people.At(lone->second), first, counted);
      if (joiner.Key(first) == key) break;
    }
    if (lone != lonesEnd) {
      std::vector<std::string> made(joiner.FieldCount());
      joiner.Join(first, made, counted);
      ++(joiner.Join(in, made, summary) ? summary.enriched : summary.upToDate);
      shared.emplace(std::move(key), std::move(made));
      loneByHash.erase(lone);
      continue;
    }
    if (const std::optional<size_t> row = store.FindRecord(keyFields, {key.first, key.second})) {
      for (size_t f = 0; f < record.size(); ++f) record[f] = store.TextAt(*row, f);
      ++(joiner.Join(in, record, summary) ? summary.enriched : summary.upToDate);
      continue;
    }
    std::fill(record.begin(), record.end(), std::string());
    joiner.Join(in, record, summary);
    loneByHash.emplace(hash, index);
    ++summary.added;
    if (store.FindRecord(data::kFieldName, {key.first})) ++summary.namesakes;
  }
  return summary;
}

ImportSummary CountImport(const data::RecordStore& store, const std::vector<Person>& people) {
  return CountImport(store, PeopleList(people));
}

namespace {

std::string CountsText(const ImportSummary& summary) {
  const auto n = [](int count) { return std::to_string(count); };
  std::string text = Gb(u8"新增 ") + n(summary.added) + Gb(u8" 人");
  // A phone's card carries no introducer: someone stored with one comes in as a second person of
  // the name, and the user should know before and after.
  if (summary.namesakes > 0) text += Gb(u8" (其中 ") + n(summary.namesakes) + Gb(u8" 人与已有的人同名, 介绍人不同)");
  text += Gb(u8", 补充 ") + n(summary.enriched) + Gb(u8" 人");
  if (summary.upToDate > 0) text += ", " + n(summary.upToDate) + Gb(u8" 人已是最新");
  if (summary.notes > 0) text += ", " + n(summary.notes) + Gb(u8" 个值记入备注");
  if (summary.skipped > 0) text += "; " + n(summary.skipped) + Gb(u8" 个联系人没有姓名, 已跳过");
  if (summary.cut > 0) text += "; " + n(summary.cut) + Gb(u8" 个值过长已截断, 完整的值记入备注");
  if (summary.badDates > 0) text += "; " + n(summary.badDates) + Gb(u8" 个日期无法识别, 已记入备注");
  if (summary.yearless > 0) text += "; " + n(summary.yearless) + Gb(u8" 个生日没有年份, 已记入备注");
  if (summary.damagedCards > 0) text += "; " + n(summary.damagedCards) + Gb(u8" 处内容已损坏, 无法读取");
  if (summary.incompleteCards > 0) text += "; " + n(summary.incompleteCards) + Gb(u8" 张名片不完整");
  return text;
}

}  // namespace

std::string SummaryText(const ImportSummary& summary) { return Gb(u8"导入完成: ") + CountsText(summary); }

std::string PreviewText(const ImportSummary& summary) { return Gb(u8"将") + CountsText(summary); }

std::string NormalizePhone(std::string_view number) {
  std::string digits;
  std::string_view text = publicfunction::TrimView(number);
  if (text.size() > 4 && publicfunction::LowerCaseAscii(text.substr(0, 4)) == "tel:") text.remove_prefix(4);
  for (const char c : text)
    if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')' && c != '\t') digits += c;
  // Anything else (a SIP or e-mail address) stays as written, to be kept as it is.
  if (!IsDialable(digits)) return std::string(text);
  std::string_view national = digits;
  if (national.starts_with("+86")) national.remove_prefix(3);
  else if (national.starts_with("0086")) national.remove_prefix(4);
  else return digits;
  // A mobile number is dialled as it is; a landline at home with the trunk 0 before its area code.
  const bool mobile = national.size() == 11 && national.front() == '1';
  if (mobile || national.empty() || national.front() == '0') return std::string(national);
  return "0" + std::string(national);
}

bool IsDialable(std::string_view normalized) {
  if (normalized.starts_with('+')) normalized.remove_prefix(1);
  int digits = 0;
  for (const char c : normalized) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c != '*' && c != '#') return false;
  }
  return digits >= 3;
}

std::string NormalizeDate(std::string_view text) {
  const QString trimmed = publicfunction::ToQString(publicfunction::Trim(text));
  static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:T.*)?$"));
  static const QRegularExpression separated(
      QStringLiteral("^(\\d{4})(?:[-/.](\\d{1,2})[-/.](\\d{1,2})|\u5e74(\\d{1,2})\u6708(\\d{1,2})\u65e5?)"
                     "(?:[T ].*)?$"));
  static const QRegularExpression noYear(
      QStringLiteral("^(?:--(\\d{2})-?(\\d{2})|(\\d{1,2})\u6708(\\d{1,2})\u65e5?)$"));
  const auto twoDigits = [](const QString& number) { return number.rightJustified(2, QLatin1Char('0')); };
  // The first of the capture groups that took part, for patterns with alternatives.
  const auto group = [](const QRegularExpressionMatch& match, int a, int b) {
    return match.hasCaptured(a) ? match.captured(a) : match.captured(b);
  };
  // Outlook writes month/day/year, and 0/0/00 for a date it does not have.
  static const QRegularExpression monthFirst(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:[T ].*)?$"));
  static const QRegularExpression noDate(QStringLiteral("^0{1,2}/0{1,2}/0{2,4}$"));
  if (noDate.match(trimmed).hasMatch()) return std::string();
  QString normalized;
  if (const auto m0 = monthFirst.match(trimmed); m0.hasMatch()) {
    QString month = m0.captured(1), day = m0.captured(2);
    if (month.toInt() > 12) std::swap(month, day);  // day/month/year, as written outside America
    normalized = m0.captured(3) + u'-' + twoDigits(month) + u'-' + twoDigits(day);
  } else if (const auto match = compact.match(trimmed); match.hasMatch()) {
    normalized = match.captured(1) + u'-' + match.captured(2) + u'-' + match.captured(3);
  } else if (const auto m2 = separated.match(trimmed); m2.hasMatch()) {
    normalized = m2.captured(1) + u'-' + twoDigits(group(m2, 2, 4)) + u'-' + twoDigits(group(m2, 3, 5));
  } else if (const auto m3 = noYear.match(trimmed); m3.hasMatch()) {
    normalized = QStringLiteral("--") + twoDigits(group(m3, 1, 3)) + u'-' + twoDigits(group(m3, 2, 4));
  } else {
    return std::string(text);
  }
  return normalized.toStdString();
}

bool IsYearless(std::string_view normalized) { return normalized.starts_with("--"); }

std::vector<std::string> SplitPhones(std::string_view phones) {
  static const QRegularExpression separators(QStringLiteral("[,;/\uff0c\uff1b\u3001]"));
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  std::vector<std::string> numbers;
  for (const QString& group : publicfunction::ToQString(phones).split(separators, Qt::SkipEmptyParts)) {
    QStringList pieces = group.split(spaces, Qt::SkipEmptyParts);
    if (pieces.isEmpty()) continue;
    // A country code or an area code in brackets starts the number after it.
    static const QRegularExpression countryCode(QStringLiteral("^(?:\\+\\d{1,3}|0086|\\(\\d{1,5}\\))$"));
    bool whole = false;  // some piece is a number by itself (a prefix is not)
    for (const QString& piece : pieces) {
      int digits = 0;
      for (const QChar c : piece) digits += c.isDigit() ? 1 : 0;
      whole = whole || (digits >= 7 && !countryCode.match(piece).hasMatch());
    }
    for (qsizetype i = 0; whole && i + 1 < pieces.size(); ++i)
      if (countryCode.match(pieces[i]).hasMatch()) {
        const QString code = pieces.takeAt(i);
        pieces[i] = code + u' ' + pieces[i];
      }
    if (whole) {
      for (const QString& piece : pieces) numbers.push_back(publicfunction::ToGb(piece));
    } else {
      numbers.push_back(publicfunction::ToGb(pieces.join(u' ')));
    }
  }
  return numbers;
}

ExportSelection RowsOfNames(const data::RecordStore& store, const std::vector<std::string>& names) {
  ExportSelection selection;
  const size_t nameField = *store.FindField(data::kFieldName);
  // In a store ordered by name, namesakes stand together and the scan stops after them.
  const bool byName = store.IndexFieldNames() == data::kFieldName;
  const size_t count = static_cast<size_t>(store.RecordCount());
  std::set<size_t> taken;
  for (const std::string& name : names) {
    const std::optional<size_t> first = store.FindRecord(data::kFieldName, {name});
    if (!first) {
      ++selection.missingNames;
      continue;
    }
    for (size_t row = *first; row < count; ++row) {
      if (store.TextAt(row, nameField) != name) {
        if (byName) break;
        continue;
      }
      if (taken.insert(row).second) selection.rows.push_back(row);
    }
  }
  return selection;
}

ExportSelection AllRows(const data::RecordStore& store) {
  ExportSelection selection;
  selection.rows.resize(static_cast<size_t>(store.RecordCount()));
  for (size_t row = 0; row < selection.rows.size(); ++row) selection.rows[row] = row;
  return selection;
}

std::string Utf8FromGb(std::string_view gb) { return publicfunction::ToQString(gb).toStdString(); }

namespace {

// Calls piece with the UTF-8 bytes in pieces of a megabyte or so, each ending where a character
// begins, so that decoding piece by piece reads exactly what decoding the whole would, while a
// large file is never held again as UTF-16 (up to twice its size) on the way.
template <typename Piece>
void ForEachUtf8Piece(std::string_view bytes, Piece piece) {
  constexpr size_t kPiece = size_t{1} << 20;
  const auto continuation = [&](size_t i) { return (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80; };
  while (!bytes.empty()) {
    size_t end = std::min(kPiece, bytes.size());
    if (end < bytes.size()) {
      // A character is at most four bytes: back to its first, unless the run is no character at all.
      size_t lead = end;
      while (lead + 3 > end && lead > 0 && continuation(lead)) --lead;
      if (lead > 0 && !continuation(lead)) end = lead;
    }
    piece(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
}

}  // namespace

std::string GbFromUtf8(std::string_view utf8) {
  std::string gb;
  // GB18030 takes two bytes where UTF-8 takes three for Chinese, and as many for ASCII.
  gb.reserve(utf8.size());
  ForEachUtf8Piece(utf8, [&gb](std::string_view piece) {
    gb += publicfunction::ToGb(QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())));
  });
  return gb;
}

bool IsValidUtf8(std::string_view bytes) {
  bool valid = true;
  ForEachUtf8Piece(bytes, [&valid](std::string_view piece) {
    if (!valid) return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
    valid = !decoder.hasError();
  });
  return valid;
}

std::string WithLineBreaks(std::string_view text, std::string_view lineBreak) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += lineBreak;
    } else if (text[i] == '\n') {
      out += lineBreak;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace exchange
