#pragma once
// Who introduced whom, by the rule of downline/introducerrule.h, which the downline window follows
// level by level too.

#include <string>
#include <vector>

#include "introducerrule.h"
#include "recordstore.h"

namespace app {

// The trimmed names of the records introduced by the person of that name, in record order.
std::vector<std::string> IntroducedBy(const data::RecordStore& store, const std::string& name);
// The same, read from the introducers kept in column while the store has not changed.
std::vector<std::string> IntroducedBy(downline::IntroducerColumn& column, const data::RecordStore& store,
                                      const std::string& name);

}  // namespace app
