#pragma once
// The print sheet: one line per name of the working list that a record bears, holding the fields
// the user ticked. Plain GBK text (whatever the file's extension says), every line ended by CR LF.

#include <string>
#include <vector>

#include "recordstore.h"

namespace print {

enum class Segment {
  Plain,      // the value and a space
  UpperCase,  // the same with ASCII letters upper-cased (never a byte of a Chinese character)
  Labelled,   // "field:" before a value that is not blank
};

struct PrintItem {
  const char* checkBox;    // the check box that chooses it, "CheckBox2" ... "CheckBox21"
  std::string caption;     // the check box's caption
  std::string field;       // the field printed
  Segment segment;
};

// The items after the name, in the order their segments are written.
const std::vector<PrintItem>& PrintItems();

// One person's line, without its line break: "●●", the name, a space, then the segment of each
// ticked item (ticked runs parallel to PrintItems()).
std::string PrintLine(const data::RecordStore& store, size_t row, const std::vector<bool>& ticked);

// The whole sheet for the names in order; a name without a record gets no line. The cursor does
// not move.
std::string PrintSheet(const data::RecordStore& store, const std::vector<std::string>& names,
                       const std::vector<bool>& ticked);

}  // namespace print
