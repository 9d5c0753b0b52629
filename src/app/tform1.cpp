#include "tform1.h"
#include "statusprogress.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "caption.h"
#include "changejournal.h"
#include "contactschema.h"
#include "dbcontrols.h"
#include "error.h"
#include "filesystem.h"
#include "firstexposure.h"
#include "gbtext.h"
#include "listfile.h"
#include "passwordgate.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "startup.h"
#include "tform2.h"
#include "toolspage.h"
#include "viewbehaviour.h"
#include "worklistbox.h"

#ifndef RIVAVARU_HOME_PAGE
#define RIVAVARU_HOME_PAGE "https://github.com/rivavaru/rivavaru"
#endif

using publicfunction::Gb;
using publicfunction::ToGb;
using publicfunction::ToQString;

namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kMoneyGreen(192, 220, 192);
const QColor kInactiveCaptionText(212, 208, 200);

using publicfunction::QStr;

void SetBase(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, color);
  w->setPalette(p);
}

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QFrame* MakePanel(QWidget* parent, const char* name) {
  auto* panel = Named(new QFrame(parent), name);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setAutoFillBackground(true);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w = 36, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y + 3, w, 16);
  return label;
}

// Password boxes show "*" for every character, as they always have.
class StarPasswordStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QLineEdit* MakePasswordBox(QWidget* parent, const char* name, QStyle* style) {
  auto* box = Named(new QLineEdit(parent), name);
  box->setStyle(style);
  box->setEchoMode(QLineEdit::Password);
  return box;
}

}  // namespace

TForm1::TForm1(std::string programDir, platform::Dialogs& dialogs, QWidget* parent,
               std::unique_ptr<platform::ProgramLock> lock)
    : QWidget(parent), programDir_(std::move(programDir)), dialogs_(dialogs), lock_(std::move(lock)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("rivavaru 版本:1.1"));
  QFont formFont = font();
  formFont.setPixelSize(12);
  setFont(formFont);
  resize(843, 607);

  data::CreateContactStore(ClientDataSet1);  // the empty-store template, until the file is read
  DataSource1 = std::make_unique<app::DataSource>(ClientDataSet1);
  BuildRecordHistory();

  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  TabSheet2 = Named(new QWidget, "TabSheet2");
  TabSheet1 = Named(new QWidget, "TabSheet1");
  PageControl1->addTab(TabSheet2, QStr(u8"数据库"));
  PageControl1->addTab(TabSheet1, QStr(u8"设置"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);

  BuildDatabasePage();
  BuildSettingsPage();
  ToolsPage1 = Named(new tools::ToolsPage(data::InProgramDirectory(programDir_, data::kOptionsFileName), dialogs_),
                     "ToolsPage1");
  ToolsPage1->SetWorkingList([this] { return WorkingList(); });
  ToolsPage1->AddRecordHistory(undoAction, redoAction);
  ToolsPage1->SetDataFolder(programDir_);
  ToolsPage1->SetChangeRunner(
      [this](const std::string& name, const std::function<void()>& change) { return ImportAsOneStep(name, change); });
  PageControl1->addTab(ToolsPage1, QStr(u8"工具"));
  PageControl1->setCurrentWidget(TabSheet1);
  WireHandlers();

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  Form2 = new TForm2(this);
  ConnectPrintDialog(*this);
  // Nothing of the folder is read before the lock is held, and nothing at all when another
  // program holds it.
  if (!TakeProgramLock()) {
    refused_ = true;
    return;
  }
  FormCreate();
}

TForm1::~TForm1() {
  // A data file that start-up could not read, or whose changes the user gave up at the close,
  // is never written by the store on its way out.
  if (dataFileProtected_) ClientDataSet1.SetFileName("");
  if (positionObserver_) ClientDataSet1.RemoveObserver(positionObserver_.get());
  // The data-aware controls go first, while the data source they are linked to still exists.
  destroying_ = true;
  delete PageControl1;
  PageControl1 = nullptr;
}

void TForm1::ShowError(const std::string& message) { dialogs_.ShowError(message); }

// ---- layout ---------------------------------------------------------------------------------

void TForm1::BuildDatabasePage() {
  auto* page = new QVBoxLayout(TabSheet2);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  page->addLayout(row, 1);

  Panel5 = MakePanel(TabSheet2, "Panel5");
  std::vector<std::string> gridFields;
  for (const data::FieldDef& f : data::ContactFields())
    if (f.name != data::kFieldIntroducer && f.name != data::kFieldSeniorDirector) gridFields.push_back(f.name);
  DBGrid1 = Named(new app::DBGrid(*DataSource1, gridFields, [this](const std::string& m) { ShowError(m); }, Panel5),
                  "DBGrid1");
  DBGrid1->setToolTip(QStr(u8"按 F5 添加到 列表"));
  SetBase(DBGrid1, kSkyBlue);
  auto* gridLayout = new QVBoxLayout(Panel5);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->addWidget(DBGrid1);
  PopupMenu1 = Named(new QMenu(DBGrid1), "PopupMenu1");
  N1 = Named(PopupMenu1->addAction(QStr(u8"删除")), "N1");
  PopupMenu1->addSeparator();
  F51 = Named(PopupMenu1->addAction(QStr(u8"添加到 列表 (F5)")), "F51");
  PopupMenu1->addSeparator();
  N2 = Named(PopupMenu1->addAction(QStr(u8"定位")), "N2");
  N3 = Named(PopupMenu1->addAction(QStr(u8"复位")), "N3");
  PopupMenu1->addSeparator();
  N8 = Named(PopupMenu1->addAction(QStr(u8"下线图")), "N8");
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(undoAction);
  PopupMenu1->addAction(redoAction);
  app::KeepSelectionOnRightClick(DBGrid1);
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

  ListBox2 = Named(new QListWidget(TabSheet2), "ListBox2");
  ListBox2->setFixedWidth(67);
  ListBox3 = Named(new QListWidget(TabSheet2), "ListBox3");
  ListBox3->setFixedWidth(64);
  ListBox3->setFrameShadow(QFrame::Raised);
  for (QListWidget* box : {ListBox2, ListBox3}) SetBase(box, kSkyBlue);

  Panel6 = MakePanel(TabSheet2, "Panel6");
  Panel6->setFixedWidth(447);
  BuildEditingPanel();

  Panel1 = MakePanel(TabSheet2, "Panel1");
  // Wide enough for an eleven-digit phone number typed into the search box (it was 94 pixels,
  // which showed only the last eight digits).
  Panel1->setFixedWidth(kSearchPanelWidth);
  BuildSearchPanel();

  auto* workingList = Named(new app::WorkingListBox(TabSheet2), "ListBox4");
  workingList->onDrop = [this](const QPoint& point) { Guard([&] { ListBox4DragDrop(point); }); };
  ListBox4 = workingList;
  ListBox4->setItemDelegate(new app::GreyDisplayDelegate(
      [this] { return GreyDisplay(); }, [this](const std::string& name) { return HasRecordNamed(name); }, ListBox4));
  SetBase(ListBox4, kSkyBlue);
  PopupMenu2 = Named(new QMenu(ListBox4), "PopupMenu2");
  N4 = Named(PopupMenu2->addAction(QStr(u8"删除姓名")), "N4");
  PopupMenu2->addSeparator();
  N6 = Named(PopupMenu2->addAction(QStr(u8"更换列表")), "N6");
  N5 = Named(PopupMenu2->addAction(QStr(u8"另存列表")), "N5");
  N7 = Named(PopupMenu2->addAction(QStr(u8"追加列表")), "N7");
  N11 = Named(PopupMenu2->addAction(QStr(u8"生成打印")), "N11");
  PopupMenu2->addSeparator();
  N10 = Named(PopupMenu2->addAction(QStr(u8"清空")), "N10");
  app::KeepSelectionOnRightClick(ListBox4);
  ListBox4->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListBox4, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu2->popup(ListBox4->viewport()->mapToGlobal(pos)); });

  // The grid can be widened by dragging its border; the rest of the row keeps its order and its
  // widths, and the working list gives up the room.
  Splitter1 = Named(new QSplitter(Qt::Horizontal, TabSheet2), "Splitter1");
  Splitter1->setChildrenCollapsible(false);
  auto* rest = new QWidget(Splitter1);
  auto* restRow = new QHBoxLayout(rest);
  restRow->setContentsMargins(0, 0, 0, 0);
  restRow->setSpacing(0);
  Panel5->setMinimumWidth(kGridWidth);
  Splitter1->addWidget(Panel5);
  Splitter1->addWidget(rest);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setHandleWidth(3);
  restRow->addWidget(ListBox2);
  restRow->addWidget(ListBox3);
  restRow->addWidget(Panel6);
  restRow->addWidget(Panel1);
  restRow->addWidget(ListBox4, 1);
  ListBox4->setMinimumWidth(40);
  // Until the gate opens only the introducer lists show: they stand at the left, not in the
  // middle of the gaps the hidden areas leave.
  restRow->addStretch(0);
  row->addWidget(Splitter1);
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] { gridWidth_ = Splitter1->sizes().value(0); });
  Splitter1->installEventFilter(this);
  SetGridWidth(kGridWidth);

  Panel4 = MakePanel(TabSheet2, "Panel4");
  Panel4->setFixedHeight(18);
  Label30 = Named(new QLabel(Panel4), "Label30");
  // The counts change with every record added or moved to. A label of one size keeps the change
  // to itself: one whose width followed its text would have the whole page laid out and drawn
  // again each time. Sized for counts of seven digits.
  Label30->setText(QStringLiteral("记录总数: 0000000   当前记录: 0000000"));
  Label30->setFixedSize(Label30->sizeHint());
  Label30->clear();
  auto* status = new QHBoxLayout(Panel4);
  status->setContentsMargins(4, 0, 4, 0);
  status->addWidget(Label30);
  // Takes the room between the counts and the progress; a long message is cut, not the layout
  // changed.
  statusMessage = Named(new QLabel(Panel4), "statusMessage");
  statusMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status->addWidget(statusMessage, 1);
  StatusProgress1 = std::make_unique<platform::StatusProgress>(Panel4);
  page->addWidget(Panel4);

  // Hidden until the password gate opens.
  for (QWidget* w : {static_cast<QWidget*>(Panel5), static_cast<QWidget*>(Panel6),
                     static_cast<QWidget*>(Panel1), static_cast<QWidget*>(ListBox4)})
    w->hide();
}

void TForm1::BuildEditingPanel() {
  const auto onError = [this](const std::string& m) { ShowError(m); };
  const auto edit = [&](const char* name, const std::string& field, int x, int y, int w) {
    auto* e = Named(new app::DBEdit(*DataSource1, field, onError, Panel6), name);
    e->setGeometry(x, y, w, 21);
    SetBase(e, kMoneyGreen);
    return e;
  };
  const auto memo = [&](const char* name, const std::string& field, int y, int h) {
    auto* m = Named(new app::DBMemo(*DataSource1, field, onError, Panel6), name);
    m->setGeometry(40, y, 399, h);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetBase(m, kMoneyGreen);
    return m;
  };
  const auto quickSet = [&](const char* name, const QString& caption, int x, int y) {
    auto* b = Named(new QToolButton(Panel6), name);
    b->setText(caption);
    b->setGeometry(x, y, 23, 21);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 128, 0));
    b->setPalette(p);
    return b;
  };
  const auto picker = [&](const char* name, int x, int y) {
    auto* d = Named(new QDateEdit(QDate(2010, 9, 11), Panel6), name);
    d->setCalendarPopup(true);
    d->setGeometry(x, y, 22, 21);
    d->setCursor(Qt::PointingHandCursor);
    d->setToolTip(QStr(u8"单击 + 2  天"));
    SetBase(d, kInactiveCaptionText);
    return d;
  };

  constexpr int kRow = 24;
  const auto y = [](int row) { return 4 + (row - 1) * kRow; };

  // Row 1: name, birth date with its picker, and the two large buttons.
  MakeLabel(Panel6, QStr(u8"姓名:"), 4, y(1));
  DBEdit1 = edit("DBEdit1", data::kFieldName, 40, y(1), 150);
  // The spouse's birth date is linked first: when another record becomes current it shows the
  // new text before the birth-date editor's change handler looks at it.
  DBEdit5 = edit("DBEdit5", data::kFieldSpouseBirthDate, 196, y(3), 108);
  DBEdit4 = edit("DBEdit4", data::kFieldBirthDate, 196, y(1), 108);
  DateTimePicker1 = picker("DateTimePicker1", 282, y(1));
  BitBtn2 = Named(new QPushButton(QStr(u8"添  加"), Panel6), "BitBtn2");
  BitBtn2->setGeometry(310, 4, 67, 67);
  BitBtn1 = Named(new QPushButton(QStr(u8"保 存"), Panel6), "BitBtn1");
  BitBtn1->setGeometry(377, 4, 67, 67);
  BitBtn1->setToolTip(QStr(u8"保存- 防止停电或系统异常"));
  // Row 2: sex and married, each with its quick-set buttons.
  MakeLabel(Panel6, QStr(u8"性别:"), 4, y(2));
  SpeedButton3 = quickSet("SpeedButton3", QStr(u8"男"), 40, y(2));
  SpeedButton4 = quickSet("SpeedButton4", QStr(u8"女"), 64, y(2));
  DBEdit2 = edit("DBEdit2", data::kFieldSex, 88, y(2), 44);
  MakeLabel(Panel6, QStr(u8"婚否:"), 146, y(2));
  SpeedButton1 = quickSet("SpeedButton1", QStr(u8"是"), 182, y(2));
  SpeedButton2 = quickSet("SpeedButton2", QStr(u8"否"), 206, y(2));
  DBEdit11 = edit("DBEdit11", data::kFieldMarried, 230, y(2), 44);
  // Row 3: spouse and the spouse's birth date.
  MakeLabel(Panel6, QStr(u8"配偶:"), 4, y(3));
  DBEdit3 = edit("DBEdit3", data::kFieldSpouse, 40, y(3), 150);
  DateTimePicker2 = picker("DateTimePicker2", 282, y(3));
  // Row 4: category, introducer, group leader.
  MakeLabel(Panel6, QStr(u8"类别:"), 4, y(4));
  DBEdit6 = edit("DBEdit6", data::kFieldCategory, 40, y(4), 60);
  DBEdit6->setToolTip(QStr(u8"如果是客户 可以填 A B C D 表示客户级别  , 如果是员工,可以填 '在' 或' 离' 表示是否在职"));
  MakeLabel(Panel6, QStr(u8"上级:"), 106, y(4), 34);
  DBEdit18 = edit("DBEdit18", data::kFieldIntroducer, 140, y(4), 112);
  MakeLabel(Panel6, QStr(u8"小组领导:"), 256, y(4), 60);
  DBEdit19 = edit("DBEdit19", data::kFieldSeniorDirector, 316, y(4), 125);
  // Rows 5 to 9: short fields on the left, longer ones on the right.
  struct Pair {
    const char8_t* leftLabel;
    const char* leftName;
    const std::string* leftField;
    app::DBEdit** left;
    const char8_t* rightLabel;
    const char* rightName;
    const std::string* rightField;
    app::DBEdit** right;
  };
  const Pair pairs[] = {
      {u8"电话:", "DBEdit7", &data::kFieldPhone, &DBEdit7, u8"住址:", "DBEdit10", &data::kFieldAddress, &DBEdit10},
      {u8"职业:", "DBEdit9", &data::kFieldOccupation, &DBEdit9, u8"爱好:", "DBEdit13", &data::kFieldHobbies, &DBEdit13},
      {u8"月入: ", "DBEdit8", &data::kFieldIncome, &DBEdit8, u8"需求点:", "DBEdit14", &data::kFieldNeeds, &DBEdit14},
      {u8"关系:", "DBEdit17", &data::kFieldRelationship, &DBEdit17, u8"计划销售:", "DBEdit15", &data::kFieldPlannedSales,
       &DBEdit15},
      {u8"学历:", "DBEdit12", &data::kFieldEducation, &DBEdit12, u8"已经使用:", "DBEdit16", &data::kFieldInUse,
       &DBEdit16},
  };
  int row = 5;
  for (const Pair& p : pairs) {
    MakeLabel(Panel6, QStr(p.leftLabel), 4, y(row));
    *p.left = edit(p.leftName, *p.leftField, 40, y(row), 150);
    MakeLabel(Panel6, QStr(p.rightLabel), 196, y(row), 62);
    *p.right = edit(p.rightName, *p.rightField, 258, y(row), 183);
    ++row;
  }
  // Rows 10 to 12: the memos.
  MakeLabel(Panel6, QStr(u8"跟进:"), 4, y(10));
  DBMemo1 = memo("DBMemo1", data::kFieldFollowUp, y(10), 165);
  MakeLabel(Panel6, QStr(u8"反馈:"), 4, y(10) + 169);
  DBMemo2 = memo("DBMemo2", data::kFieldFeedback, y(10) + 169, 57);
  MakeLabel(Panel6, QStr(u8"备注:"), 4, y(10) + 230);
  DBMemo3 = memo("DBMemo3", data::kFieldRemarks, y(10) + 230, 60);

  // The keyboard order within the panel.
  QWidget* order[] = {DBEdit1,  DBEdit4,  DBEdit2,  DBEdit3,  DBEdit5,  DBEdit6,  DBEdit18, DBEdit19,
                      DBEdit7,  DBEdit10, DBEdit9,  DBEdit13, DBEdit8,  DBEdit14, DBEdit17, DBEdit15,
                      DBEdit12, DBEdit11, DBEdit16, DBMemo1,  DBMemo2,  DBMemo3,  BitBtn2,  BitBtn1,
                      DateTimePicker1, DateTimePicker2};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm1::BuildSearchPanel() {
  constexpr int kInner = kSearchPanelWidth - 8;  // the controls' width inside the panel's margins
  const auto button = [&](const char* name, const QString& caption, int y, int h = 23) {
    auto* b = Named(new QPushButton(caption, Panel1), name);
    b->setGeometry(4, y, kInner, h);
    return b;
  };
  const auto defaultBox = [&](const char* name, const QString& label, int y) {
    MakeLabel(Panel1, label, 4, y - 3, kInner);
    auto* e = Named(new QLineEdit(Panel1), name);
    e->setGeometry(4, y + 14, kInner, 20);
    SetBase(e, kMoneyGreen);
    return e;
  };

  ComboBox1 = Named(new QComboBox(Panel1), "ComboBox1");
  ComboBox1->setEditable(true);
  ComboBox1->setGeometry(4, 4, kInner, 21);
  ComboBox2 = Named(new QComboBox(Panel1), "ComboBox2");
  ComboBox2->setEditable(true);
  ComboBox2->setGeometry(4, 28, kInner, 21);
  ComboBox2->setToolTip(QStr(u8"可以使用声母搜索"));
  // An editable combo box would add what is typed to its entries; the history is kept by hand.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox2->setInsertPolicy(QComboBox::NoInsert);
  app::TypeWithoutCompletion(ComboBox1);
  app::TypeWithoutCompletion(ComboBox2);
  // The history's entries (phone numbers among them) are read in a drop-down wider than the box.
  ComboBox2->view()->setMinimumWidth(180);
  BitBtn3 = button("BitBtn3", QStr(u8"搜  索"), 52);
  BitBtn4 = button("BitBtn4", QStr(u8"再 搜"), 78);
  BitBtn4->setToolTip(QStr(u8"在搜索结果中 再次搜索"));
  BitBtn9 = button("BitBtn9", QStr(u8"<----  返 回"), 104);
  Label24 = Named(new QLabel(QStr(u8"找不到目标"), Panel1), "Label24");
  Label24->setGeometry(4, 130, kInner, 16);
  Label24->hide();

  ListBox1 = Named(new QListWidget(Panel1), "ListBox1");
  ListBox1->setGeometry(4, 130, kInner, 112);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  SetBase(ListBox1, kSkyBlue);
  BitBtn6 = button("BitBtn6", QStr(u8"更换列表->"), 246);
  BitBtn6->hide();
  BitBtn7 = button("BitBtn7", QStr(u8"另存列表->"), 246);

  MakeLabel(Panel1, QStr(u8"添加默认:"), 4, 270, kInner);
  Edit1 = defaultBox("Edit1", QStr(u8"上级:"), 290);
  Edit2 = defaultBox("Edit2", QStr(u8"小组领导:"), 326);
  Edit3 = defaultBox("Edit3", QStr(u8"地址:"), 362);

  QPushButton** levels[] = {&BitBtn10, &BitBtn11, &BitBtn12, &BitBtn13};
  const char* levelNames[] = {"BitBtn10", "BitBtn11", "BitBtn12", "BitBtn13"};
  for (int i = 0; i < 4; ++i) {
    auto* b = Named(new QPushButton(QString(QChar(u'A' + i)), Panel1), levelNames[i]);
    b->setGeometry(4 + i * 21, 402, 19, 17);
    b->setToolTip(QStr(u8"关系级别"));
    *levels[i] = b;
  }
  CheckBox1 = Named(new QCheckBox(QStr(u8"无效灰色"), Panel1), "CheckBox1");
  CheckBox1->setGeometry(4, 424, kInner, 18);
  CheckBox1->setToolTip(QStr(u8"右方列表中如果有数据库中找不到的名字,以灰色表示(速度稍慢)"));
  BitBtn5 = button("BitBtn5", QStr(u8"更新数据"), 446);
  BitBtn8 = button("BitBtn8", QStr(u8"主页"), 472);
  BitBtn14 = button("BitBtn14", QStr(u8"帮助"), 498);
}

void TForm1::BuildSettingsPage() {
  static StarPasswordStyle* starStyle = [] {
    auto* s = new StarPasswordStyle;
    s->setParent(qApp);
    return s;
  }();

  Panel3 = MakePanel(TabSheet1, "Panel3");
  Panel3->setGeometry(16, 16, 300, 34);
  Label26 = MakeLabel(Panel3, QStr(u8"密码:"), 8, 6, 40, "Label26");
  MaskEdit1 = MakePasswordBox(Panel3, "MaskEdit1", starStyle);
  MaskEdit1->setGeometry(48, 6, 160, 21);
  SpeedButton5 = Named(new QToolButton(Panel3), "SpeedButton5");
  SpeedButton5->setText(QStr(u8"确 定"));
  SpeedButton5->setGeometry(216, 5, 72, 23);

  Label27 = Named(new QLabel(QStr(u8"密码为 '579' 时自动进入系统"), TabSheet1), "Label27");
  Label27->setGeometry(16, 56, 300, 18);

  Panel2 = MakePanel(TabSheet1, "Panel2");
  Panel2->setGeometry(16, 84, 300, 62);
  Label28 = MakeLabel(Panel2, QStr(u8"密码:"), 8, 6, 40, "Label28");
  MaskEdit2 = MakePasswordBox(Panel2, "MaskEdit2", starStyle);
  MaskEdit2->setGeometry(48, 6, 160, 21);
  Label29 = MakeLabel(Panel2, QStr(u8"再次:"), 8, 32, 40, "Label29");
  MaskEdit3 = MakePasswordBox(Panel2, "MaskEdit3", starStyle);
  MaskEdit3->setGeometry(48, 32, 160, 21);
  SpeedButton6 = Named(new QToolButton(Panel2), "SpeedButton6");
  SpeedButton6->setText(QStr(u8"设置密码"));
  SpeedButton6->setGeometry(216, 18, 72, 23);

  Label31 = Named(new QLabel(QStr(u8"版本号: 1.30"), TabSheet1), "Label31");
  Label31->setGeometry(16, 160, 300, 18);

  Memo1 = Named(new QPlainTextEdit(TabSheet1), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setGeometry(340, 16, 460, 130);
  Memo1->setPlainText(QStr(u8"使用新版本时如何恢复原来的数据: \n"
                        u8"\n"
                        u8"把原来的数据文件(telvo_data) 复制到新版本的[更新数据]目录中,运行程序-->按 [更新数据] 按钮 即可\n"
                        u8"\n"
                        u8"这个方法也可以用于汇集其它人的数据到自己的数据库中"));

  BitBtn15 = Named(new QPushButton(QStr(u8"下载其它实用软件"), TabSheet1), "BitBtn15");
  BitBtn15->setGeometry(340, 160, 140, 27);
  BitBtn16 = Named(new QPushButton(QStr(u8"作 者 博 客"), TabSheet1), "BitBtn16");
  BitBtn16->setGeometry(490, 160, 110, 27);
}

void TForm1::WireHandlers() {
  Wire(SpeedButton5, &QToolButton::clicked, &TForm1::SpeedButton5Click);
  Wire(SpeedButton6, &QToolButton::clicked, &TForm1::SpeedButton6Click);
  Wire(BitBtn8, &QPushButton::clicked, &TForm1::BitBtn8Click);
  Wire(BitBtn15, &QPushButton::clicked, &TForm1::BitBtn8Click);
  Wire(BitBtn14, &QPushButton::clicked, &TForm1::BitBtn14Click);
  Wire(BitBtn16, &QPushButton::clicked, &TForm1::BitBtn16Click);
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (PageControl1->widget(index) == TabSheet1) Guard([this] { TabSheet1Show(); });
  });
  MaskEdit1->installEventFilter(this);
  WireEditingPanel();
  WireLists();
  WireIntroducerTree();
  WireSearch();
  historyView_ = ComboBox2->view();
  historyView_->installEventFilter(this);
  workingListViewport_ = ListBox4->viewport();
  workingListViewport_->installEventFilter(this);
  Wire(N11, &QAction::triggered, &TForm1::N11Click);
  Wire(N8, &QAction::triggered, &TForm1::N8Click);
  Wire(BitBtn5, &QPushButton::clicked, &TForm1::BitBtn5Click);
}

void TForm1::WireLists() {
  WireSelectionClick(ListBox1, &TForm1::ListBox1Click);
  WireSelectionClick(ListBox4, &TForm1::ListBox4Click);
  Wire(N6, &QAction::triggered, &TForm1::N6Click);
  Wire(BitBtn6, &QPushButton::clicked, &TForm1::BitBtn6Click);
  Wire(N5, &QAction::triggered, &TForm1::N5Click);
  Wire(BitBtn7, &QPushButton::clicked, &TForm1::BitBtn7Click);
  Wire(N7, &QAction::triggered, &TForm1::N7Click);
  Wire(N10, &QAction::triggered, &TForm1::N10Click);
  Wire(N4, &QAction::triggered, &TForm1::N4Click);
  Wire(F51, &QAction::triggered, &TForm1::F51Click);
  Wire(CheckBox1, &QCheckBox::clicked, &TForm1::CheckBox1Click);
  ListBox1->installEventFilter(this);
  ListBox4->installEventFilter(this);
}

void TForm1::WireSelectionClick(QListWidget* box, void (TForm1::*handler)()) {
  connect(box, &QListWidget::itemSelectionChanged, this, [this, handler] {
    if (programmaticSelection_ == 0) Guard([&] { (this->*handler)(); });
  });
}

bool TForm1::DispatchListEvent(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == ListBox1) Guard([&] { ListBox1KeyUp(key); });
    if (watched == ListBox4) Guard([&] { ListBox4KeyUp(key); });
    if (watched == ListBox2) Guard([&] { ListBox2KeyUp(key); });
    if (watched == ListBox3) Guard([&] { ListBox3KeyUp(key); });
  }
  if (watched == ListBox1 && type == QEvent::FocusIn) Guard([this] { ListBox1Enter(); });
  // The combo box holds the focus for its line edit and hands keys on to it directly, so the
  // box itself is where a typed key is seen (a key sent to the line edit arrives there).
  if ((watched == ComboBox2 || watched == ComboBox2->lineEdit()) && type == QEvent::KeyPress) {
    bool taken = false;
    Guard([&] { taken = ComboBox2KeyPress(static_cast<QKeyEvent*>(event)->key()); });
    if (taken) return true;
  }
  if (watched == ComboBox1->lineEdit() && type == QEvent::MouseButtonDblClick) Guard([this] { ComboBox1DblClick(); });
  if (type == QEvent::MouseButtonDblClick) {
    if (watched == DBEdit18) Guard([this] { DBEdit18DblClick(); });
    if (watched == DBEdit19) Guard([this] { DBEdit19DblClick(); });
  }
  return false;
}

bool TForm1::DispatchInteractionEvent(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == Splitter1 && (type == QEvent::Resize || type == QEvent::Show) && Splitter1->sizes().value(0) != gridWidth_)
    QMetaObject::invokeMethod(this, [this] { ApplyGridWidth(); }, Qt::QueuedConnection);
  // Enter on an entry of the open history searches with it at once (Qt would only close the
  // drop-down, and a second Enter would be needed).
  if (watched == historyView_ && type == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const QModelIndex chosen = ComboBox2->view()->currentIndex();
      if (chosen.isValid()) ComboBox2->setCurrentIndex(chosen.row());
      ComboBox2->hidePopup();
      Guard([&] { ComboBox2KeyPress(key); });
      return true;
    }
  }
  // A click on the name that is selected already locates it again: the selection does not
  // change, so nothing else would run the click handler.
  if (watched == workingListViewport_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier) return false;
    const QModelIndexList selected = ListBox4->selectionModel()->selectedIndexes();
    if (type == QEvent::MouseButtonPress) {
      selectionAtPress_ = selected;
      return false;
    }
    const QListWidgetItem* item = ListBox4->itemAt(mouse->position().toPoint());
    if (item && item->isSelected() && selected == selectionAtPress_) Guard([this] { ListBox4Click(); });
  }
  return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The controls go before the window does, and may still send events on their way out.
  if (destroying_) return false;
  const QEvent::Type type = event->type();
  if (DispatchInteractionEvent(watched, event)) return true;
  // Enter in the password box acts as the "确 定" button, and the key goes no further.
  if (watched == MaskEdit1 && type == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Guard([this] { SpeedButton5Click(); });
      return true;
    }
  }
  if (watched == DBEdit1) {
    if (type == QEvent::FocusIn) Guard([this] { DBEdit1Enter(); });
    if (type == QEvent::FocusOut) Guard([this] { DBEdit1Exit(); });
    // A held key repeats its press and release; only the real release counts.
    if (type == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      Guard([this, key] { DBEdit1KeyUp(key); });
    }
  }
  if (watched == DBGrid1 && type == QEvent::KeyPress) {
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    bool taken = false;
    Guard([&] { taken = DBGrid1KeyDown(keyEvent->key(), keyEvent->modifiers()); });
    if (taken) return true;
  }
  if (DispatchListEvent(watched, event)) return true;
  return QWidget::eventFilter(watched, event);
}

// ---- life of the window ---------------------------------------------------------------------

void TForm1::FormCreate() {
  options_ = std::make_unique<platform::IniFile>(data::InProgramDirectory(programDir_, data::kOptionsFileName));
  LoadDataFile();
  ComboBox1->clear();
  ComboBox1->addItem(QStr(u8"全部"));
  for (const std::string& name : ClientDataSet1.FieldNames()) ComboBox1->addItem(ToQString(name));
  ComboBox1->setCurrentText(QStr(u8"姓名"));
  app::FitPopupToEntries(ComboBox1);
  setWindowTitle(ToQString(app::BuildCaption(ToGb(Label31->text()))));
  passwordLines_.clear();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_ || refused_) return;
  shown_ = true;
  Guard([this] { FormShow(); });
  if (PageControl1->currentWidget() == TabSheet1) Guard([this] { TabSheet1Show(); });
}

void TForm1::FormShow() {
  RestoreWorkingList();
  LoadSearchHistory();
  RestoreLibraryMark();
  RestoreGridWidth();
  const std::string currentName = options_->ReadString(data::kOptionsSection, data::kCurrentNameKey, "");
  if (!currentName.empty()) ClientDataSet1.Locate(data::kFieldName, {currentName});
  RunGateAtStartup();
}

int TForm1::GridWidth() const { return Panel5->isVisible() ? Splitter1->sizes().value(0) : gridWidth_; }

void TForm1::SetGridWidth(int width) {
  gridWidth_ = width;
  ApplyGridWidth();
}

void TForm1::ApplyGridWidth() {
  // What the window cannot give now (the window is narrower than when the grid was widened) it
  // gives once it is made wider again: the user's width is kept, not the one that fitted.
  const int total = std::max(Splitter1->width(), gridWidth_ + 1);
  Splitter1->setSizes({gridWidth_, total - gridWidth_});
}

void TForm1::RestoreGridWidth() {
  bool ok = false;
  const int width =
      QString::fromStdString(options_->ReadString(data::kOptionsSection, data::kGridWidthKey, "")).toInt(&ok);
  if (ok && width >= kGridWidth) SetGridWidth(width);
}

void TForm1::SaveGridWidth() {
  // The old program's options file gets the key only once the grid has been widened.
  const std::string stored = options_->ReadString(data::kOptionsSection, data::kGridWidthKey, "");
  const int width = gridWidth_;
  if (stored.empty() && width <= kGridWidth) return;
  if (std::to_string(width) != stored)
    options_->WriteString(data::kOptionsSection, data::kGridWidthKey, std::to_string(width));
}

void TForm1::TabSheet1Show() { MaskEdit1->setFocus(Qt::OtherFocusReason); }

void TForm1::closeEvent(QCloseEvent* event) {
  if (refused_ || closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  shownBeforeClose_ = pos();
  Guard([this] { FormClose(); });
  if (!WriteDataFileAtClose()) {
    // The user chose to go back to the records rather than give them up.
    move(shownBeforeClose_);
    closing_ = false;
    event->ignore();
    return;
  }
  Guard([this] { FormDestroy(); });
  // The last file is written; another copy may now open the folder.
  if (lock_) lock_->Unlock();
  event->accept();
}

void TForm1::FormClose() {
  move(x(), -height() - 10);
  PageControl1->setCurrentWidget(TabSheet2);
  // Taking the focus away makes a field editor hand its text to the record. Before the gate has
  // opened the button is hidden and cannot take it; nothing can have been typed then either.
  BitBtn1->setFocus(Qt::OtherFocusReason);
  if (QWidget* focused = QApplication::focusWidget(); focused && focused != BitBtn1) focused->clearFocus();
}

void TForm1::FormDestroy() {
  SaveWorkingListAtShutdown();
  ShutdownStep([this] { SaveGridWidth(); });
  passwordLines_.clear();
  const std::vector<std::string> failures = std::move(shutdownFailures_);
  shutdownFailures_.clear();
  if (failures.empty()) return;
  std::string message = Gb(u8"关闭时以下文件没有写入:") + "\r\n";
  for (const std::string& failure : failures) message += "\r\n" + failure;
  dialogs_.ShowError(message);
}

void TForm1::AddShutdownFailure(const std::string& failure) {
  if (std::find(shutdownFailures_.begin(), shutdownFailures_.end(), failure) == shutdownFailures_.end())
    shutdownFailures_.push_back(failure);
}

// ---- password gate --------------------------------------------------------------------------

std::string TForm1::PasswordFile() const { return data::InProgramDirectory(programDir_, data::kPasswordFileName); }

bool TForm1::ReadPasswordFile() {
  if (!platform::FileExists(PasswordFile())) return false;
  passwordLines_ = lists::ParseListText(platform::ReadWholeFile(PasswordFile()));
  return true;
}

void TForm1::OpenGate() {
  Panel5->show();
  ApplyGridWidth();
  Panel6->show();
  Panel1->show();
  ListBox4->show();
  gateOpen_ = true;
  if (!positionObserver_) FollowRecordPosition();
  ShowRecordPosition();
  PageControl1->setCurrentWidget(TabSheet2);
  ToolsPage1->GateOpened(ClientDataSet1);
  // The introducer lists read every record's introducer once, and would do it at the first search
  // or click (some 50 ms at a million contacts): read once the window is drawn and the reminder up.
  platform::WhenFirstExposed(this, this, [this] { Guard([&] { introducers_.Refresh(ClientDataSet1); }); });
}

void TForm1::RunGateAtStartup() {
  if (!ReadPasswordFile()) return;
  const std::string stored = passwordLines_.empty() ? std::string() : passwordLines_.front();
  if (app::OpensByItself(stored))
    OpenGate();
  else
    PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::SpeedButton5Click() {
  if (!ReadPasswordFile()) return;
  const std::string stored = passwordLines_.empty() ? std::string() : passwordLines_.front();
  if (!app::PasswordMatches(ToGb(MaskEdit1->text()), stored)) return;
  MaskEdit1->clear();
  OpenGate();
}

void TForm1::SpeedButton6Click() {
  if (!ReadPasswordFile()) return;
  const std::string stored = passwordLines_.empty() ? std::string() : passwordLines_.front();
  const std::string newPassword = ToGb(MaskEdit2->text());
  switch (app::CheckSetPassword(stored, ToGb(MaskEdit1->text()), newPassword, ToGb(MaskEdit3->text()))) {
    case app::SetPasswordOutcome::WrongCurrentPassword:
      dialogs_.ShowMessage(Gb(u8"请输入原始密码!"));
      return;
    case app::SetPasswordOutcome::NewPasswordBlank:
      return;
    case app::SetPasswordOutcome::Mismatch:
      dialogs_.ShowMessage(Gb(u8"两次输入的密码对不上!"));
      return;
    case app::SetPasswordOutcome::Accepted:
      break;
  }
  platform::WriteFileAtomic(PasswordFile(), data::PasswordFileContent(newPassword));
  MaskEdit1->clear();
  dialogs_.ShowMessage(Gb(u8"密码设置成功!"));
}

// ---- web buttons ----------------------------------------------------------------------------

void TForm1::BitBtn8Click() { dialogs_.ShellOpen(RIVAVARU_HOME_PAGE); }

void TForm1::BitBtn14Click() {
  // The help page ships with the other shipped files (beside the executable, or in share/rivavaru).
  const QString help = QDir(app::ShippedFilesDirectory()).filePath(QStr(u8"帮助.html"));
  dialogs_.ShellOpen(ToGb(QDir::toNativeSeparators(help)));
}

void TForm1::BitBtn16Click() { dialogs_.ShellOpen(RIVAVARU_HOME_PAGE); }
