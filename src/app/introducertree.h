#pragma once
// Who introduced whom: a record was introduced by a person when its "介绍人", trimmed and
// lower-cased, is contained in that person's name, lower-cased. A blank introducer or a blank
// name matches nothing.

#include <string>
#include <vector>

#include "recordstore.h"

namespace app {

// The trimmed names of the records introduced by the person of that name, in record order.
std::vector<std::string> IntroducedBy(const data::RecordStore& store, const std::string& name);

}  // namespace app
