#include "introducerrule.h"

#include "contactschema.h"
#include "recordstore.h"
#include "textrules.h"

namespace downline {

std::string IntroducerKey(std::string_view introducer) {
  return publicfunction::LowerCaseAscii(publicfunction::TrimView(introducer));
}

std::string NameKey(std::string_view name) { return publicfunction::LowerCaseAscii(name); }

bool KeyIntroducedBy(std::string_view introducerKey, std::string_view nameKey) {
  return publicfunction::ContainsBytes(nameKey, introducerKey);
}

bool WasIntroducedBy(std::string_view introducer, std::string_view name) {
  return KeyIntroducedBy(IntroducerKey(introducer), NameKey(name));
}

std::vector<size_t> RowsIntroducedBy(const data::RecordStore& store, std::string_view name) {
  std::vector<size_t> rows;
  const auto introducerField = store.FindField(data::kFieldIntroducer);
  if (!introducerField || !store.FindField(data::kFieldName)) return rows;
  const std::string person = NameKey(name);
  std::string introducer;  // reused: one scan reads every record's introducer
  for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row) {
    introducer.clear();
    store.AppendTextAt(row, *introducerField, introducer);
    publicfunction::LowerCaseAsciiInPlace(introducer);
    if (KeyIntroducedBy(publicfunction::TrimView(introducer), person)) rows.push_back(row);
  }
  return rows;
}

}  // namespace downline
