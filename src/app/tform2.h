#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;

// The print selection dialog: which fields go on the print sheet. A tool window shown modally;
// it lives as long as the program, so the ticks stay from one use to the next.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  // CheckBox1 ... CheckBox21 (index 0 unused); CheckBox1 is "姓名", CheckBox10 is "全选".
  std::vector<QCheckBox*> CheckBoxes;
  QPushButton* Button1 = nullptr;  // "取 消"
  QPushButton* Button2 = nullptr;  // "确 定"

  // Writes the sheet; false when it failed (the dialog then stays open).
  std::function<bool()> Generate;

  // The ticks of the items after the name, in the order their segments are written.
  std::vector<bool> Ticked() const;

  void Button1Click();
  void Button2Click();
  void CheckBox10Click();
};
