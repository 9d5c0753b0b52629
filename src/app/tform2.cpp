/*
 * Builds the print selection dialog and passes what the user does to hooks set from outside it.
 * Each check box is stored in CheckBoxes at its own number and is named after that number, so it
 * can be found by index or by name. OK calls Generate and closes the dialog only when that
 * succeeds. Preview takes the text from SheetText and paints it into a preview dialog. Both go
 * through Run, which hands each step to Guard when Guard is set.
 */
#include "tform2.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "gbtext.h"
#include "printpreview.h"
#include "printsheet.h"

namespace {
using publicfunction::QStr;
}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStr(u8"请选择打印项目"));
  setModal(true);
  QFont formFont = font();
  formFont.setPixelSize(12);
  setFont(formFont);

  // There are 22 slots so that numbers 1 to 21 index directly. Slot 0 stays null, so code that
  // loops over the boxes starts at 1.
  CheckBoxes.assign(22, nullptr);
  // Names each box "CheckBox<number>" so that Ticked can find it by name, and stores it at that
  // number.
  const auto box = [this](int number, const QString& caption) {
    auto* check = new QCheckBox(caption, this);
    check->setObjectName(QStringLiteral("CheckBox%1").arg(number));
    CheckBoxes[static_cast<size_t>(number)] = check;
    return check;
  };
  // Three rows, as the dialog has always been laid out.
  const std::vector<std::vector<std::pair<int, const char8_t*>>> rows = {
      {{1, u8"姓名"}, {2, u8"性别"}, {3, u8"配偶"}, {4, u8"类别"}, {5, u8"生日"}, {6, u8"配偶生日"}, {7, u8"电话"}, {8, u8"住址"}},
      {{9, u8"职业"}, {11, u8"收入"}, {12, u8"婚否"}, {13, u8"学历"}, {14, u8"爱好"}, {15, u8"关系"}, {16, u8"需求点"},
       {17, u8"准备销售"}},
      {{18, u8"已经使用"}, {19, u8"反馈"}, {20, u8"跟进记录"}, {21, u8"备注"}},
  };
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  // The row index and the position in the row give the grid cell. For example, 11 "收入" goes to row
  // 1, column 1.
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[static_cast<size_t>(r)].size()); ++c) {
      const auto& [number, caption] = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
      grid->addWidget(box(number, QStr(caption)), r, c);
    }
  // Box 10 is the select-all box and sits in the button row, not in the grid.
  QCheckBox* all = box(10, QStr(u8"全选"));
  Button1 = new QPushButton(QStr(u8"取 消"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStr(u8"确 定"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setDefault(true);  // Enter confirms
  Button3 = new QPushButton(QStr(u8"预 览"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(all);
  bottom->addStretch(1);
  bottom->addWidget(Button3);
  bottom->addWidget(Button1);
  bottom->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(8);
  layout->addLayout(bottom);

  // Name and phone are ticked by default.
  CheckBoxes[1]->setChecked(true);
  CheckBoxes[7]->setChecked(true);

  connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
  connect(all, &QCheckBox::clicked, this, &TForm2::CheckBox10Click);
}

TForm2::~TForm2() = default;

std::vector<bool> TForm2::Ticked() const {
  std::vector<bool> ticked;
  for (const print::PrintItem& item : print::PrintItems())
    ticked.push_back(findChild<QCheckBox*>(QString::fromLatin1(item.checkBox))->isChecked());
  return ticked;
}

void TForm2::Button1Click() { reject(); }

void TForm2::Button2Click() {
  // Without Generate, OK just closes the dialog. With it, the dialog stays open when Generate
  // returns false.
  if (!Generate || Generate()) accept();
}

void TForm2::Button3Click() {
  std::string sheet;
  // When Guard reports a failure, no preview opens. When SheetText is unset, the preview shows an
  // empty sheet.
  if (!Run([&] { sheet = SheetText ? SheetText() : std::string(); })) return;
  if (!printer_) {
    // Created on the first preview only. Later previews reuse it, along with any page the user has
    // chosen.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    print::UseSheetPage(*printer_);
  }
  // Shown with open(), not exec(): window-modal over this dialog, it needs no event loop of its own.
  Preview = new QPrintPreviewDialog(printer_.get(), this);
  Preview->setAttribute(Qt::WA_DeleteOnClose);
  Preview->setWindowTitle(QStr(u8"打印预览"));
  // The sheet is captured by value, so every repaint of the preview draws the text read when the
  // preview opened.
  connect(Preview, &QPrintPreviewDialog::paintRequested, this, [this, sheet](QPrinter* printer) {
    Run([&] { print::PaintSheet(*printer, sheet); });
  });
  Preview->open();
}

bool TForm2::Run(const std::function<void()>& step) {
  if (Guard) return Guard(step);
  step();
  return true;
}

void TForm2::CheckBox10Click() {
  // Copies the select-all state to every other box. Unticking 10 unticks 1 to 9 and 11 to 21.
  const bool state = CheckBoxes[10]->isChecked();
  for (size_t i = 1; i < CheckBoxes.size(); ++i)
    if (i != 10) CheckBoxes[i]->setChecked(state);
}
