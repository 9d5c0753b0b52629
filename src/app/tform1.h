#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QTabWidget;

// The main window. It grows with the program; for now it holds its two pages and its caption.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(std::string programDir, QWidget* parent = nullptr);

  const std::string& ProgramDirectory() const { return programDir_; }

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet2 = nullptr;  // "数据库"
  QWidget* TabSheet1 = nullptr;  // "设置"
  QLabel* Label31 = nullptr;

  void FormCreate();

 private:
  std::string programDir_;
};
