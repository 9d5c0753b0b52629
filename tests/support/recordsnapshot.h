#pragma once
// Every record of a store whole, for tests that compare what a change left with what was there:
// each field's text and whether it is set, in record order.

#include <string>
#include <utility>
#include <vector>

#include "recordstore.h"

namespace testsupport {

using RecordSnapshot = std::vector<std::vector<std::pair<bool, std::string>>>;

inline RecordSnapshot SnapshotOf(const data::RecordStore& store) {
  RecordSnapshot all;
  for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row) {
    auto& record = all.emplace_back();
    for (size_t f = 0; f < store.FieldCount(); ++f) record.emplace_back(store.IsSetAt(row, f), store.TextAt(row, f));
  }
  return all;
}

}  // namespace testsupport
