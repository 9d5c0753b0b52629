// The introducer tree: the two lists between the grid and the editing panel.

#include "introducertree.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>

#include "contactschema.h"
#include "dbcontrols.h"
#include "gbtext.h"
#include "introducerrule.h"
#include "listentries.h"
#include "publicfunction.h"
#include "tform1.h"

using publicfunction::Trim;

namespace app {

namespace {

// Gives back no names when the store has no name field; otherwise one trimmed name per row, in the
// order the rows come, so rows {3, 7} give the names of records 3 and 7.
std::vector<std::string> TrimmedNamesOf(const data::RecordStore& store, const std::vector<size_t>& rows) {
  std::vector<std::string> names;
  const auto nameField = store.FindField(data::kFieldName);
  if (!nameField) return names;
  for (const size_t row : rows) names.push_back(Trim(store.TextAt(row, *nameField)));
  return names;
}

}  // namespace

std::vector<std::string> IntroducedBy(const data::RecordStore& store, const std::string& name) {
  return TrimmedNamesOf(store, downline::RowsIntroducedBy(store, name));
}

std::vector<std::string> IntroducedBy(downline::IntroducerColumn& column, const data::RecordStore& store,
                                      const std::string& name) {
  return TrimmedNamesOf(store, column.RowsIntroducedBy(store, name));
}

}  // namespace app

// The grid's click and column move both refill the introducer tree. The two lists answer a
// selection click and a double click. The event filter puts this form's eventFilter in front of
// both lists and the two edits, ahead of their own handling.
void TForm1::WireIntroducerTree() {
  Wire(DBGrid1, &app::DBGrid::cellClicked, &TForm1::DBGrid1CellClick);
  Wire(DBGrid1->horizontalHeader(), &QHeaderView::sectionMoved, &TForm1::DBGrid1ColumnMoved);
  WireSelectionClick(ListBox2, &TForm1::ListBox2Click);
  WireSelectionClick(ListBox3, &TForm1::ListBox3Click);
  Wire(ListBox2, &QListWidget::itemDoubleClicked, &TForm1::ListBox2DblClick);
  Wire(ListBox3, &QListWidget::itemDoubleClicked, &TForm1::ListBox3DblClick);
  for (QObject* watched : {static_cast<QObject*>(ListBox2), static_cast<QObject*>(ListBox3),
                           static_cast<QObject*>(DBEdit18), static_cast<QObject*>(DBEdit19)})
    watched->installEventFilter(this);
}

void TForm1::FillIntroducerTree() {
  ProgramSelects bySelf(*this);
  ListBox2->clear();
  ListBox3->clear();
  // Name and introducer are read before First moves the cursor; after that the fields hold the
  // first record's values.
  const std::string name = Trim(ClientDataSet1.FieldByName(data::kFieldName).AsString());
  const std::string introducer = Trim(ClientDataSet1.FieldByName(data::kFieldIntroducer).AsString());
  // The scope lasts to the end of the method, so the Locate or Last below also runs with the
  // controls suspended.
  data::ControlsDisabledScope suspended(ClientDataSet1);
  ClientDataSet1.First();  // posts a pending change before the scan
  // The scan starts from the first record, and ListBox2 gets the names introduced by the current
  // person in record order.
  app::SetEntries(ListBox2, app::IntroducedBy(introducers_, ClientDataSet1, name));
  // Trimmed values may not find the record again; the scan then ends on the last record.
  if (!ClientDataSet1.Locate(data::kFieldName + ";" + data::kFieldIntroducer, {name, introducer}))
    ClientDataSet1.Last();
}

void TForm1::DBGrid1CellClick() {
  SetPanel6Colour(ButtonFace());
  FillIntroducerTree();
}

void TForm1::DBGrid1ColumnMoved() { FillIntroducerTree(); }

// ListBox3 is cleared in its own block, so that ProgramSelects scope ends before the clicked entry
// is read.
void TForm1::ListBox2Click() {
  {
    ProgramSelects bySelf(*this);
    ListBox3->clear();
  }
  // With nothing selected the name is empty, and ListBox3 gets whatever IntroducedBy finds for an
  // empty name.
  const std::string clicked = Trim(app::SelectedEntry(ListBox2).value_or(std::string()));
  // Only the name is remembered here, not the introducer. Among records that share a name, Locate
  // returns to the first of them.
  const std::string remembered = ClientDataSet1.FieldByName(data::kFieldName).AsString();
  {
    data::ControlsDisabledScope suspended(ClientDataSet1);
    ClientDataSet1.First();
    ProgramSelects bySelf(*this);
    app::SetEntries(ListBox3, app::IntroducedBy(introducers_, ClientDataSet1, clicked));
    if (!ClientDataSet1.Locate(data::kFieldName, {remembered})) ClientDataSet1.Last();
  }
  SetPanel6Colour(ButtonFace());
}

void TForm1::ListBox3Click() { SetPanel6Colour(ButtonFace()); }

// Uses the entry's stored bytes, untrimmed. With no selection the grid does not move.
void TForm1::LocateSelectedName(const QListWidget* box) {
  if (const auto name = app::SelectedEntry(box)) ClientDataSet1.Locate(data::kFieldName, {*name});
}

void TForm1::ListBox2DblClick() { LocateSelectedName(ListBox2); }

void TForm1::ListBox3DblClick() { LocateSelectedName(ListBox3); }

// Only F5 with an entry selected adds it. AddToWorkingList appends a name only when the working
// list lacks it.
void TForm1::AddSelectedOnF5(const QListWidget* box, int key) {
  if (const auto name = app::SelectedEntry(box); key == Qt::Key_F5 && name) AddToWorkingList(*name);
}

void TForm1::ListBox2KeyUp(int key) { AddSelectedOnF5(ListBox2, key); }

void TForm1::ListBox3KeyUp(int key) { AddSelectedOnF5(ListBox3, key); }

// The edit's text is turned back into GB bytes, the form the store's names are compared in.
void TForm1::DBEdit18DblClick() {
  ClientDataSet1.Locate(data::kFieldName, {publicfunction::ToGb(DBEdit18->text())});
}

void TForm1::DBEdit19DblClick() {
  // The introducer's text, not the group leader's: the first record led by the introducer.
  ClientDataSet1.Locate(data::kFieldSeniorDirector, {publicfunction::ToGb(DBEdit18->text())});
}
