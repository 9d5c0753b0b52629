#pragma once
// Where Qt's defaults do something other than what the user did, the way the old platform's
// controls behaved is put back here, once for every control that needs it.

class QAbstractItemView;
class QComboBox;

namespace app {

// A right-click leaves the selection and the current row as they are (Qt would move them to the
// row under the mouse, so "删除姓名" from the context menu would remove the wrong name). The
// context menu still opens.
void KeepSelectionOnRightClick(QAbstractItemView* view);

// What the user types is what the box holds: no completion from its entries (pinyin initials are
// prefixes of each other, so completing "zs" to "zsf" would search someone else).
void TypeWithoutCompletion(QComboBox* box);

// The drop-down is as wide as its widest entry, so every entry can be read whole.
void FitPopupToEntries(QComboBox* box);

}  // namespace app
