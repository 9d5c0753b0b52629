#include "tform2.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("请选择打印项目"));
  setModal(true);
}
