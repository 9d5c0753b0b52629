#include "people.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>
#include <set>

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

// A "电话" text cut to its field: numbers that do not fit whole are left out rather than cut in
// the middle, which would leave a wrong number; a single number too long for the field is cut.
std::string CutPhones(std::string_view text, size_t maxBytes) {
  std::string_view cut = data::CutAtCharacter(text, maxBytes);
  if (cut.size() < text.size() && text[cut.size()] != ' ') {
    if (const size_t space = cut.rfind(' '); space != std::string_view::npos) cut = cut.substr(0, space);
  }
  return publicfunction::Trim(cut);
}

// The value a field gets from a person's text, or nothing when the field keeps what it has.
std::optional<std::string> Prepare(const data::FieldDef& field, std::string_view text, ImportSummary& summary) {
  std::string value = publicfunction::Trim(text);
  if (value.empty()) return std::nullopt;
  switch (field.type) {
    case data::FieldType::Memo:
      return WithLineBreaks(value, "\r\n");
    case data::FieldType::String: {
      value = WithLineBreaks(value, " ");
      const size_t limit = static_cast<size_t>(field.size);
      if (field.size > 0 && value.size() > limit) {
        value = field.name == data::kFieldPhone ? CutPhones(value, limit)
                                                : std::string(data::CutAtCharacter(value, limit));
        ++summary.cut;
      }
      return value;
    }
    case data::FieldType::DateTime:
    case data::FieldType::Date:
      value = NormalizeDate(value);
      if (IsYearless(value)) {
        ++summary.yearless;
        return std::nullopt;
      }
      [[fallthrough]];
    default:
      try {
        data::TextToValue(field, value);
      } catch (const platform::Error&) {
        ++summary.badDates;
        return std::nullopt;
      }
      return value;
  }
}

}  // namespace

ImportSummary ImportPeople(data::RecordStore& store, const std::vector<Person>& people) {
  ImportSummary summary;
  const data::ControlsDisabledScope suspended(store);
  store.CheckBrowseMode();
  const size_t nameField = store.FieldByName(data::kFieldName).Index();
  const size_t introducerField = store.FieldByName(data::kFieldIntroducer).Index();
  data::MergeByKey merge(store);
  std::vector<std::pair<size_t, std::string>> values;
  try {
    for (const Person& person : people) {
      if (const auto done = static_cast<size_t>(&person - people.data()); (done & 0x3FFF) == 0)
        platform::ReportProgress(done, people.size());
      const auto name = person.find(data::kFieldName);
      if (name == person.end() || publicfunction::IsBlank(name->second)) {
        ++summary.skipped;
        continue;
      }
      values.clear();
      std::string storedName, introducer;
      for (const auto& [fieldName, text] : person) {
        const std::optional<size_t> field = store.FindField(fieldName);
        if (!field) continue;
        std::optional<std::string> value = Prepare(store.FieldDefs()[*field], text, summary);
        if (!value) continue;
        if (*field == nameField) storedName = *value;
        if (*field == introducerField) introducer = *value;
        values.emplace_back(*field, std::move(*value));
      }
      data::RecordStore& target = merge.Seek(storedName, introducer);
      ++(merge.Appended() ? summary.added : summary.updated);
      target.Edit();
      for (const auto& [field, value] : values) target.Fields(field).SetAsString(value);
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

std::string SummaryText(const ImportSummary& summary) {
  std::string text = Gb(u8"导入完成: 新增 ") + std::to_string(summary.added) + Gb(u8" 人, 更新 ") +
                     std::to_string(summary.updated) + Gb(u8" 人");
  if (summary.skipped > 0) text += "; " + std::to_string(summary.skipped) + Gb(u8" 个联系人没有姓名, 已跳过");
  if (summary.cut > 0) text += "; " + std::to_string(summary.cut) + Gb(u8" 个值过长已截断");
  if (summary.badDates > 0) text += "; " + std::to_string(summary.badDates) + Gb(u8" 个日期无法识别, 未导入");
  if (summary.yearless > 0) text += "; " + std::to_string(summary.yearless) + Gb(u8" 个生日没有年份, 未导入");
  return text;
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
  QString normalized;
  if (const auto match = compact.match(trimmed); match.hasMatch()) {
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
    const QStringList pieces = group.split(spaces, Qt::SkipEmptyParts);
    if (pieces.isEmpty()) continue;
    bool whole = false;  // some piece is a number by itself
    for (const QString& piece : pieces) {
      int digits = 0;
      for (const QChar c : piece) digits += c.isDigit() ? 1 : 0;
      whole = whole || digits >= 7;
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

std::string GbFromUtf8(std::string_view utf8) {
  return publicfunction::ToGb(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

bool IsValidUtf8(std::string_view bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return !decoder.hasError();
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
