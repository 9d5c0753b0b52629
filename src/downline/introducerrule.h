#pragma once
// Who introduced whom, the one rule the introducer lists beside the grid and the downline window
// both follow: a record was introduced by a person when its "介绍人", trimmed and with its ASCII
// letters lower-cased, is found byte for byte in that person's name, lower-cased the same way.
// So a record whose introducer is "张" was introduced by 张三丰 and by 老张 alike, "ann " by Ann,
// and 李四 whose introducer is "四" by himself. A blank introducer was introduced by nobody, and a
// blank name introduced nobody.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class RecordStore;
}

namespace downline {

// The introducer as the rule compares it: trimmed, its ASCII letters lower-cased; "" when blank.
std::string IntroducerKey(std::string_view introducer);
// The name as the rule compares it: its ASCII letters lower-cased.
std::string NameKey(std::string_view name);
// The rule on the compared forms: a non-empty introducer key found in the name key.
bool KeyIntroducedBy(std::string_view introducerKey, std::string_view nameKey);
// The rule on the texts as the records hold them.
bool WasIntroducedBy(std::string_view introducer, std::string_view name);

// The rows of the records introduced by the person of that name, in record order: one scan of
// the store, for a single question (a walk that asks many uses IntroducerIndex).
std::vector<size_t> RowsIntroducedBy(const data::RecordStore& store, std::string_view name);

// The same questions asked again and again of a store that changes less often than it is asked
// (the introducer lists follow every move of the cursor): the introducers of every record, in
// their compared form, are kept side by side in one buffer and read from there, until the store
// changes (RecordStore::Version).
class IntroducerColumn {
 public:
  std::vector<size_t> RowsIntroducedBy(const data::RecordStore& store, std::string_view name);
  // Reads every record's introducer, unless it has since the store last changed; the first
  // question after a change does it itself.
  void Refresh(const data::RecordStore& store);
  bool IsCurrentFor(const data::RecordStore& store) const;

 private:
  const data::RecordStore* store_ = nullptr;
  uint64_t version_ = 0;
  bool hasField_ = false;
  std::string keys_;            // every record's compared introducer, back to back
  std::vector<uint32_t> ends_;  // where each record's ends in keys_
};

}  // namespace downline
