#include "introducerrule.h"

#include <algorithm>

#include "contactschema.h"
#include "inparts.h"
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
  const auto introducerField = store.FindField(data::kFieldIntroducer);
  if (!introducerField || !store.FindField(data::kFieldName)) return {};
  const std::string person = NameKey(name);
  // One scan reads every record's introducer where it lies; a copy is made only of the few that
  // need lower-casing (or of a field that is not text), and a blank one or one longer than the
  // name is passed over at once: it is in no name, or not in this one.
  const bool inPlace = store.IsTextField(*introducerField);
  // At a large store the records are read in parts side by side.
  return publicfunction::InParts<size_t>(
      static_cast<size_t>(store.RecordCount()), [&](size_t begin, size_t end, std::vector<size_t>& rows) {
        std::string copy;
        for (size_t row = begin; row < end; ++row) {
          std::string_view introducer;
          if (inPlace) {
            introducer = publicfunction::TrimView(store.TextViewAt(row, *introducerField));
          } else {
            copy = store.TextAt(row, *introducerField);
            introducer = publicfunction::TrimView(copy);
          }
          if (introducer.empty() || introducer.size() > person.size()) continue;
          if (std::any_of(introducer.begin(), introducer.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
            copy.assign(introducer);
            publicfunction::LowerCaseAsciiInPlace(copy);
            introducer = copy;
          }
          if (KeyIntroducedBy(introducer, person)) rows.push_back(row);
        }
      });
}

}  // namespace downline
