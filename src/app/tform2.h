#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QPrintPreviewDialog;
class QPrinter;
class QPushButton;
class TForm1;

// The print selection dialog: which fields go on the print sheet. A tool window shown modally;
// it lives as long as the program, so the ticks stay from one use to the next.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  // CheckBox1 ... CheckBox21 (index 0 unused); CheckBox1 is "姓名", CheckBox10 is "全选".
  std::vector<QCheckBox*> CheckBoxes;
  QPushButton* Button1 = nullptr;  // "取 消"
  QPushButton* Button2 = nullptr;  // "确 定"
  QPushButton* Button3 = nullptr;  // "预 览"

  // Writes the sheet; false when it failed (the dialog then stays open).
  std::function<bool()> Generate;
  // The sheet Generate would write now, for the preview (GB18030, CR LF).
  std::function<std::string()> SheetText;
  // Runs a step the way the main window runs its handlers: an error stops it and is shown; true
  // when it ran through. Without it a step runs bare.
  std::function<bool(const std::function<void()>&)> Guard;

  // The preview while it is open, window-modal over this dialog; from it the user prints, or
  // makes a PDF file through the print dialog's "print to file".
  QPointer<QPrintPreviewDialog> Preview;

  // The ticks of the items after the name, in the order their segments are written.
  std::vector<bool> Ticked() const;

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void CheckBox10Click();

 private:
  bool Run(const std::function<void()>& step);

  // One printer for every preview, so the printer and page the user chose stay from one use to
  // the next, like the ticks.
  std::unique_ptr<QPrinter> printer_;
};

// Lets the dialog reach the main window: 确 定 writes the sheet of its working list, 预 览 shows
// that sheet, errors go to its error box (printhandlers.cpp).
void ConnectPrintDialog(TForm1& form);
