// The editing panel of the main window and the record upkeep behind its two large buttons.

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "contactschema.h"
#include "datafile.h"
#include "dbcontrols.h"
#include "error.h"
#include "gbtext.h"
#include "inparts.h"
#include "listentries.h"
#include "publicfunction.h"
#include "statusprogress.h"
#include "textrules.h"
#include "tform1.h"
#include "upkeep.h"

using publicfunction::Gb;
using publicfunction::ToGb;

const QColor TForm1::kNotFoundGrey(200, 200, 200);

namespace {

// Where a date picker opens when the record has no date: about 25 years back.
constexpr qint64 kPickerDaysBack = 9131;
// The day a date-time field without a value reads as.
const QDate kZeroDay(1899, 12, 30);

QDate DateOfText(const std::string& text) {
  return text.size() < 10 ? kZeroDay
                          : QDate::fromString(QString::fromLatin1(text.substr(0, 10).c_str()), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

QColor TForm1::ButtonFace() { return QApplication::palette().color(QPalette::Button); }

void TForm1::SetPanel6Colour(const QColor& colour) {
  QPalette p = Panel6->palette();
  p.setColor(QPalette::Window, colour);
  Panel6->setPalette(p);
}

QColor TForm1::Panel6Colour() const { return Panel6->palette().color(QPalette::Window); }

void TForm1::WireEditingPanel() {
  Wire(BitBtn1, &QPushButton::clicked, &TForm1::BitBtn1Click);
  Wire(BitBtn2, &QPushButton::clicked, &TForm1::BitBtn2Click);
  Wire(N1, &QAction::triggered, &TForm1::N1Click);
  Wire(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
  Wire(SpeedButton2, &QToolButton::clicked, &TForm1::SpeedButton2Click);
  Wire(SpeedButton3, &QToolButton::clicked, &TForm1::SpeedButton3Click);
  Wire(SpeedButton4, &QToolButton::clicked, &TForm1::SpeedButton4Click);
  Wire(DBEdit1, &QLineEdit::textChanged, &TForm1::DBEdit1Change);
  Wire(DBEdit4, &QLineEdit::textChanged, &TForm1::DBEdit4Change);
  Wire(DBEdit5, &QLineEdit::textChanged, &TForm1::DBEdit5Change);
  // Only a date the user picks is written; dates the program sets are not.
  connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] {
    if (!settingPicker_) Guard([this] { DateTimePicker1Chage(); });
  });
  connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] {
    if (!settingPicker_) Guard([this] { DateTimePicker2Change(); });
  });
  DBEdit1->installEventFilter(this);
  DBGrid1->installEventFilter(this);
  SetPanel6Colour(ButtonFace());
}

// ---- record upkeep --------------------------------------------------------------------------

// The purge runs at every Save and Add; what it removes held nothing the user typed, and taking
// it back would only bring empty records back.
void TForm1::PurgeEmptyRecords() {
  RunUnrecorded([this] { data::PurgeEmptyRecords(ClientDataSet1); });
}

std::vector<std::string> TForm1::CompactDataFile() {
  return data::CompactDataFile(ClientDataSet1, ClientDataSet2, programDir_);
}

void TForm1::BitBtn1Click() {
  PurgeEmptyRecords();
  ClientDataSet1.Edit();
  ClientDataSet1.Post();
  WriteDataFile();
  SetPanel6Colour(ButtonFace());
}

void TForm1::WriteDataFile() {
  if (dataFileProtected_)
    throw platform::Error(protectedReason_ + "\r\n\r\n" +
                          Gb(u8"为了不覆盖这个文件, 保存没有写入它。关闭程序时可以把记录另存到您选择的文件。"));
  std::string notBackedUp;
  {
    const auto shown = StatusProgress1->Show(publicfunction::QStr(u8"正在保存"));
    try {
      data::BackUpDataFile(programDir_);
    } catch (const platform::Error& e) {
      notBackedUp = e.Message();
    }
    ClientDataSet1.SaveToFile(ClientDataSet1.FileName());
  }
  if (!notBackedUp.empty()) dialogs_.ShowError(Gb(u8"记录已经保存, 但旧的数据文件没有备份:") + "\r\n" + notBackedUp);
}

void TForm1::BitBtn2Click() {
  PurgeEmptyRecords();
  ClientDataSet1.Append();
  ClientDataSet1.FieldByName(data::kFieldIntroducer).SetAsString(ToGb(Edit1->text()));
  ClientDataSet1.FieldByName(data::kFieldSeniorDirector).SetAsString(ToGb(Edit2->text()));
  ClientDataSet1.FieldByName(data::kFieldAddress).SetAsString(ToGb(Edit3->text()));
  DBEdit1->setFocus(Qt::OtherFocusReason);  // entering the name editor stores the new record
  SetPanel6Colour(ButtonFace());
}

void TForm1::N1Click() { ClientDataSet1.Delete(); }

bool TForm1::DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_F5) {
    F51Click();
    return false;  // the grid still sees the key
  }
  if (key != Qt::Key_Delete) return false;
  // One key press deletes one record at most: Ctrl+Delete is the grid's own deletion, which asks
  // first; Delete alone deletes at once.
  if (modifiers & Qt::ControlModifier) {
    if (ClientDataSet1.RecordCount() > 0 && dialogs_.ConfirmOkCancel(Gb(u8"删除这条记录吗?"))) ClientDataSet1.Delete();
  } else {
    N1Click();
  }
  return true;
}

// ---- quick-set buttons and date pickers -----------------------------------------------------

void TForm1::SetQuickValue(const std::string& field, const char8_t* value) {
  ClientDataSet1.Edit();
  ClientDataSet1.FieldByName(field).SetAsString(Gb(value));
}

void TForm1::SpeedButton1Click() { SetQuickValue(data::kFieldMarried, u8"是"); }
void TForm1::SpeedButton2Click() { SetQuickValue(data::kFieldMarried, u8"否"); }
void TForm1::SpeedButton3Click() { SetQuickValue(data::kFieldSex, u8"男"); }
void TForm1::SpeedButton4Click() { SetQuickValue(data::kFieldSex, u8"女"); }

void TForm1::SetDateFromPicker(const std::string& field, const QDateEdit* picker) {
  ClientDataSet1.Edit();
  ClientDataSet1.FieldByName(field).SetAsString(ToGb(picker->date().toString(QStringLiteral("yyyy-MM-dd"))));
}

void TForm1::DateTimePicker1Chage() { SetDateFromPicker(data::kFieldBirthDate, DateTimePicker1); }
void TForm1::DateTimePicker2Change() { SetDateFromPicker(data::kFieldSpouseBirthDate, DateTimePicker2); }

void TForm1::SetPickerDate(QDateEdit* picker, const QDate& date) {
  settingPicker_ = true;
  picker->setDate(date);
  settingPicker_ = false;
}

void TForm1::DBEdit4Change() {
  if (!ClientDataSet1.Active()) return;  // the store is being closed or reloaded
  SetPickerDate(DateTimePicker1, DateOfText(ClientDataSet1.FieldByName(data::kFieldBirthDate).AsString()));
  const QDate back = QDate::currentDate().addDays(-kPickerDaysBack);
  if (DBEdit4->text().isEmpty()) SetPickerDate(DateTimePicker1, back);
  if (DBEdit5->text().isEmpty()) SetPickerDate(DateTimePicker2, back);
}

void TForm1::DBEdit5Change() {
  if (!ClientDataSet1.Active()) return;
  SetPickerDate(DateTimePicker2, DateOfText(ClientDataSet1.FieldByName(data::kFieldSpouseBirthDate).AsString()));
}

// ---- the name editor ------------------------------------------------------------------------

void TForm1::DBEdit1Enter() {
  nameLookupFlag_ = 1;
  ClientDataSet1.Edit();
  ClientDataSet1.Post();
  DBEdit1Change();
}

// The lookup reads the names from the records where they lie, at each letter typed: a copy of
// every name, taken on entering the editor, would hold up every new record at a million contacts
// (Add moves the focus here), and so would freeing it again on leaving.
std::vector<std::string> TForm1::NameLookup() const {
  std::vector<std::string> names;
  const auto nameField = ClientDataSet1.FindField(data::kFieldName);
  if (nameLookupFlag_ != 1 || !nameField) return names;
  for (size_t row = 0; row < static_cast<size_t>(ClientDataSet1.RecordCount()); ++row) {
    const std::string_view name = publicfunction::TrimView(ClientDataSet1.TextViewAt(row, *nameField));
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

bool TForm1::AnyNameToLookUp() const {
  const auto nameField = ClientDataSet1.FindField(data::kFieldName);
  const auto count = static_cast<size_t>(ClientDataSet1.RecordCount());
  for (size_t row = 0; nameField && row < count; ++row)
    if (!publicfunction::IsBlank(ClientDataSet1.TextViewAt(row, *nameField))) return true;
  return false;
}

void TForm1::DBEdit1Exit() { nameLookupFlag_ = 0; }

void TForm1::ShowRecordPosition() {
  Label30->setText(QStringLiteral("记录总数: %1   当前记录: %2")
                       .arg(ClientDataSet1.RecordCount())
                       .arg(ClientDataSet1.RecNo()));
}

namespace {

// The status line's counts follow every move and every change of the records, not only a new
// name in the name editor: after a Save that purged records, the number shown is the current
// record's.
class PositionObserver : public data::RecordStoreObserver {
 public:
  explicit PositionObserver(TForm1& form) : form_(form) {}
  void DataSetChanged() override { form_.ShowRecordPosition(); }
  void Scrolled() override { form_.ShowRecordPosition(); }

 private:
  TForm1& form_;
};

}  // namespace

void TForm1::FollowRecordPosition() {
  positionObserver_ = std::make_unique<PositionObserver>(*this);
  ClientDataSet1.AddObserver(positionObserver_.get());
}

void TForm1::DBEdit1Change() {
  ShowRecordPosition();
  if (nameLookupFlag_ != 1 || !AnyNameToLookUp()) return;
  ListBox2->clear();
  ListBox3->clear();
  const std::string typed = publicfunction::LowerCaseAscii(ToGb(DBEdit1->text()));
  if (typed.empty()) return;  // an empty text is in no name
  const size_t nameField = *ClientDataSet1.FindField(data::kFieldName);
  // Letters match in either case; the names are compared byte by byte, as they always were.
  const std::vector<size_t> rows = publicfunction::InParts<size_t>(
      static_cast<size_t>(ClientDataSet1.RecordCount()), [&](size_t begin, size_t end, std::vector<size_t>& out) {
        for (size_t row = begin; row < end; ++row)
          if (publicfunction::ContainsBytesIgnoringAsciiCase(
                  publicfunction::TrimView(ClientDataSet1.TextViewAt(row, nameField)), typed))
            out.push_back(row);
      });
  ListBox3->setUpdatesEnabled(false);
  for (const size_t row : rows)
    app::AppendEntry(ListBox3, std::string(publicfunction::TrimView(ClientDataSet1.TextViewAt(row, nameField))));
  ListBox3->setUpdatesEnabled(true);
}

void TForm1::DBEdit1KeyUp(int key) {
  if (key == Qt::Key_Down)
    ClientDataSet1.Next();
  else if (key == Qt::Key_Up)
    ClientDataSet1.Prior();
}
