/*
 * Applies the introducer rule to a store's records: a record counts as introduced by a person when
 * its trimmed, ASCII lower-cased introducer is a non-empty byte substring of the person's
 * lower-cased name. RowsIntroducedBy scans the store once per question, in parts side by side.
 * IntroducerColumn instead keeps every record's compared introducer back to back in one buffer.
 * Refresh rebuilds that buffer only when the store object or its Version differs, and each
 * question is answered from it. Both paths compare through CompareFormAt and IntroducedByPerson,
 * so they give the same rows.
 */
#include "introducerrule.h"

#include <algorithm>

#include "contactschema.h"
#include "inparts.h"
#include "recordstore.h"
#include "textrules.h"

namespace downline {

std::string IntroducerKey(std::string_view introducer) {
  // The introducer is trimmed before it is lower-cased; the name is not trimmed here.
  return publicfunction::LowerCaseAscii(publicfunction::TrimView(introducer));
}

std::string NameKey(std::string_view name) { return publicfunction::LowerCaseAscii(name); }

bool KeyIntroducedBy(std::string_view introducerKey, std::string_view nameKey) {
  return publicfunction::ContainsBytes(nameKey, introducerKey);
}

bool WasIntroducedBy(std::string_view introducer, std::string_view name) {
  return KeyIntroducedBy(IntroducerKey(introducer), NameKey(name));
}

namespace {

// A record's introducer in its compared form, read where it lies when that form is the stored
// text itself (a text field, trimmed, no capital letter), otherwise built in copy.
std::string_view CompareFormAt(const data::RecordStore& store, size_t row, size_t field, bool inPlace,
                               std::string& copy) {
  // In place, the view points into the store; otherwise it points into copy. Either way the caller
  // must use it before the next row overwrites copy.
  std::string_view introducer;
  if (inPlace) {
    introducer = publicfunction::TrimView(store.TextViewAt(row, field));
  } else {
    copy = store.TextAt(row, field);
    introducer = publicfunction::TrimView(copy);
  }
  // Only a capital letter forces a lower-cased copy: " Ann " is trimmed to "Ann", then copied and
  // lowered to "ann".
  if (std::any_of(introducer.begin(), introducer.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    copy.assign(introducer);
    publicfunction::LowerCaseAsciiInPlace(copy);
    introducer = copy;
  }
  return introducer;
}

// The rule on a compared introducer: a blank one, or one longer than the name, is in no name or
// not in this one, and is passed over at once.
bool IntroducedByPerson(std::string_view introducerKey, std::string_view personKey) {
  // The empty check keeps a blank introducer from matching every name. The size check rejects
  // early without searching: "anne" (4 bytes) can never be found in "ann" (3).
  return !introducerKey.empty() && introducerKey.size() <= personKey.size() &&
         KeyIntroducedBy(introducerKey, personKey);
}

}  // namespace

std::vector<size_t> RowsIntroducedBy(const data::RecordStore& store, std::string_view name) {
  const auto introducerField = store.FindField(data::kFieldIntroducer);
  // Without an introducer or a name field, no record was introduced by anyone.
  if (!introducerField || !store.FindField(data::kFieldName)) return {};
  const std::string person = NameKey(name);
  const bool inPlace = store.IsTextField(*introducerField);
  // One scan, at a large store in parts side by side.
  return publicfunction::InParts<size_t>(
      static_cast<size_t>(store.RecordCount()), [&](size_t begin, size_t end, std::vector<size_t>& rows) {
        // Each part has its own copy, so parts scanned side by side never share a buffer.
        std::string copy;
        for (size_t row = begin; row < end; ++row)
          if (IntroducedByPerson(CompareFormAt(store, row, *introducerField, inPlace, copy), person)) rows.push_back(row);
      });
}

bool IntroducerColumn::IsCurrentFor(const data::RecordStore& store) const {
  return store_ == &store && version_ == store.Version();
}

void IntroducerColumn::Refresh(const data::RecordStore& store) {
  // The column is current only for the same store object at the same Version; any other store, or
  // a change, reads everything again.
  if (IsCurrentFor(store)) return;
  store_ = &store;
  version_ = store.Version();
  // The column is emptied before the field check, so a store lacking the fields leaves nothing
  // from an earlier store.
  keys_.clear();
  ends_.clear();
  const auto introducerField = store.FindField(data::kFieldIntroducer);
  hasField_ = introducerField && store.FindField(data::kFieldName);
  if (!hasField_) return;
  const bool inPlace = store.IsTextField(*introducerField);
  struct Part {
    std::string keys;
    std::vector<uint32_t> ends;
  };
  std::vector<Part> parts = publicfunction::InParts<Part>(
      static_cast<size_t>(store.RecordCount()), [&](size_t begin, size_t end, std::vector<Part>& out) {
        Part& part = out.emplace_back();
        part.ends.reserve(end - begin);
        std::string copy;
        for (size_t row = begin; row < end; ++row) {
          part.keys += CompareFormAt(store, row, *introducerField, inPlace, copy);
          // Each part records ends relative to its own text. They are shifted by the bytes joined
          // before it: a first part of 5 bytes turns a second part's ends 2 and 4 into 7 and 9.
          part.ends.push_back(static_cast<uint32_t>(part.keys.size()));
        }
      });
  size_t total = 0;
  for (const Part& part : parts) total += part.keys.size();
  keys_.reserve(total);
  ends_.reserve(static_cast<size_t>(store.RecordCount()));
  for (const Part& part : parts) {
    const auto offset = static_cast<uint32_t>(keys_.size());
    keys_ += part.keys;
    for (const uint32_t end : part.ends) ends_.push_back(offset + end);
  }
}

std::vector<size_t> IntroducerColumn::RowsIntroducedBy(const data::RecordStore& store, std::string_view name) {
  Refresh(store);
  if (!hasField_) return {};
  const std::string person = NameKey(name);
  return publicfunction::InParts<size_t>(ends_.size(), [&](size_t begin, size_t end, std::vector<size_t>& rows) {
    for (size_t row = begin; row < end; ++row) {
      // Record row's key lies between the previous end and its own. A blank introducer gives an
      // empty span, which IntroducedByPerson rejects.
      const uint32_t from = row == 0 ? 0 : ends_[row - 1];
      if (IntroducedByPerson(std::string_view(keys_).substr(from, ends_[row] - from), person)) rows.push_back(row);
    }
  });
}

}  // namespace downline
