#include "tform1.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "caption.h"
#include "gbtext.h"

using publicfunction::ToGb;

TForm1::TForm1(std::string programDir, QWidget* parent) : QWidget(parent), programDir_(std::move(programDir)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("rivavaru 版本:1.1"));
  resize(843, 607);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  PageControl1->addTab(TabSheet2, QStringLiteral("数据库"));
  PageControl1->addTab(TabSheet1, QStringLiteral("设置"));
  PageControl1->setCurrentWidget(TabSheet1);

  Label31 = new QLabel(QStringLiteral("版本号: 1.30"), TabSheet1);
  Label31->setObjectName(QStringLiteral("Label31"));
  Label31->move(16, 16);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  FormCreate();
}

void TForm1::FormCreate() {
  setWindowTitle(publicfunction::ToQString(app::BuildCaption(ToGb(Label31->text()))));
}
