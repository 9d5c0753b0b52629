#pragma once

#include <QDialog>

// The print selection dialog: a tool window, shown modally when a print sheet is made.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
};
