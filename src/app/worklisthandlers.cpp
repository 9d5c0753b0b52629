// What the user does with single names in the working list.

#include <QCheckBox>
#include <QListWidget>

#include "contactschema.h"
#include "gbtext.h"
#include "listentries.h"
#include "tform1.h"
#include "worklist.h"

// When ClientDataSet1 is not active, an empty name is passed to AddToWorkingList.
void TForm1::F51Click() {
  const std::string name = ClientDataSet1.Active() ? ClientDataSet1.FieldByName(data::kFieldName).AsString() : "";
  AddToWorkingList(name);
}

void TForm1::N4Click() {
  // Does nothing when the list is empty or has no current item, even if rows are selected.
  if (ListBox4->count() == 0 || ListBox4->currentItem() == nullptr) return;
  std::vector<bool> selected;
  // Builds one flag per row of ListBox4, in row order, and passes it to lists::WithoutSelected.
  for (int i = 0; i < ListBox4->count(); ++i) selected.push_back(ListBox4->item(i)->isSelected());
  SetWorkingList(lists::WithoutSelected(WorkingList(), selected));
  ListBox4->scrollToTop();
}

void TForm1::ListBox4KeyUp(int key) {
  // The Delete key takes the same path as the menu item, including its early return.
  if (key == Qt::Key_Delete) N4Click();
}

void TForm1::ListBox4DragDrop(const QPoint& point) {
  const QModelIndex under = ListBox4->indexAt(point);
  // Dropping on empty space below the last row gives no target row.
  const std::optional<size_t> target =
      under.isValid() ? std::optional<size_t>(static_cast<size_t>(under.row())) : std::nullopt;
  std::vector<bool> selected;
  for (int i = 0; i < ListBox4->count(); ++i) selected.push_back(ListBox4->item(i)->isSelected());
  std::vector<std::string> entries = WorkingList();
  // MoveSelected reorders entries in place; a row is selected afterwards only when it returns one.
  const std::optional<size_t> select = lists::MoveSelected(entries, selected, target);
  SetWorkingList(entries);
  if (select) {
    ProgramSelects bySelf(*this);
    ListBox4->setCurrentRow(static_cast<int>(*select));
  }
}

void TForm1::ListBox4Click() {
  const QListWidgetItem* focused = ListBox4->currentItem();
  if (focused == nullptr) return;
  // Found turns the panel ButtonFace and not found turns it kNotFoundGrey. The introducer tree is
  // refilled in both cases.
  const bool found = ClientDataSet1.Locate(data::kFieldName, {app::EntryBytes(focused)});
  SetPanel6Colour(found ? ButtonFace() : kNotFoundGrey);
  FillIntroducerTree();
}

bool TForm1::GreyDisplay() const { return CheckBox1->isChecked(); }

void TForm1::CheckBox1Click() {
  ProgramSelects bySelf(*this);
  // The selection is cleared under a ProgramSelects guard, then the viewport is repainted at once.
  ListBox4->clearSelection();
  ListBox4->viewport()->update();
}

bool TForm1::HasRecordNamed(const std::string& name) const {
  // Returns false without searching when the data set is not active.
  return ClientDataSet1.Active() && ClientDataSet1.FindRecord(data::kFieldName, {name}).has_value();
}
