#include "csvmappingdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "contactschema.h"
#include "gbtext.h"

namespace tools {

using publicfunction::QStr;
using publicfunction::ToQString;

CsvMappingDialog::CsvMappingDialog(const exchange::CsvTable& table, const exchange::ColumnMapping& guessed,
                                   QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("CsvMappingDialog"));
  setWindowTitle(QStr(u8"导入 CSV"));
  const int columns = static_cast<int>(table.header.size());
  const int shownRows = std::min(static_cast<int>(table.rows.size()), kPreviewRows);

  auto* intro = new QLabel(QStr(u8"文件共有 %1 行联系人。请在每一列上方选择它要导入的字段:")
                               .arg(table.rows.size()),
                           this);
  preview_ = new QTableWidget(shownRows + 1, columns, this);
  preview_->setObjectName(QStringLiteral("CsvPreview"));
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QStringList headers;
  for (const std::string& header : table.header) headers << ToQString(header);
  preview_->setHorizontalHeaderLabels(headers);
  QStringList rowLabels{QString()};
  for (int row = 1; row <= shownRows; ++row) rowLabels << QString::number(row);
  preview_->setVerticalHeaderLabels(rowLabels);

  // The first row of the table holds the choices, so each sits above its own column.
  for (int column = 0; column < columns; ++column) {
    auto* box = new QComboBox(preview_);
    box->setObjectName(QStringLiteral("CsvField%1").arg(column));
    box->addItem(QStr(u8"(不导入)"));
    for (const data::FieldDef& field : data::ContactFields()) box->addItem(ToQString(field.name));
    boxes_.push_back(box);
    if (static_cast<size_t>(column) < guessed.size()) ChooseField(column, guessed[static_cast<size_t>(column)]);
    preview_->setCellWidget(0, column, box);
    connect(box, &QComboBox::currentIndexChanged, this, &CsvMappingDialog::UpdateState);
  }
  for (int row = 0; row < shownRows; ++row) {
    const std::vector<std::string>& cells = table.rows[static_cast<size_t>(row)];
    for (int column = 0; column < columns && static_cast<size_t>(column) < cells.size(); ++column)
      preview_->setItem(row + 1, column, new QTableWidgetItem(ToQString(cells[static_cast<size_t>(column)])));
  }
  preview_->resizeColumnsToContents();

  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("CsvHint"));
  auto* buttons = new QDialogButtonBox(this);
  import_ = buttons->addButton(QStr(u8"导入"), QDialogButtonBox::AcceptRole);
  import_->setObjectName(QStringLiteral("CsvImport"));
  cancel_ = buttons->addButton(QStr(u8"取消"), QDialogButtonBox::RejectRole);
  cancel_->setObjectName(QStringLiteral("CsvCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(preview_);
  layout->addWidget(hint_);
  layout->addWidget(buttons);
  resize(760, 420);
  UpdateState();
}

exchange::ColumnMapping CsvMappingDialog::Mapping() const {
  exchange::ColumnMapping mapping;
  for (const QComboBox* box : boxes_) {
    const int index = box->currentIndex();
    mapping.push_back(index > 0 ? data::ContactFields()[static_cast<size_t>(index - 1)].name : std::string());
  }
  return mapping;
}

void CsvMappingDialog::ChooseField(int column, const std::string& field) {
  int index = 0;
  const std::vector<data::FieldDef>& fields = data::ContactFields();
  for (size_t f = 0; f < fields.size(); ++f)
    if (fields[f].name == field) index = static_cast<int>(f) + 1;
  FieldBox(column)->setCurrentIndex(index);
}

void CsvMappingDialog::UpdateState() {
  // Records are found and named by "姓名": without it nothing could be imported.
  const exchange::ColumnMapping mapping = Mapping();
  const bool named = std::find(mapping.begin(), mapping.end(), data::kFieldName) != mapping.end();
  import_->setEnabled(named);
  hint_->setText(named ? QString() : QStr(u8"请选择哪一列是 \"姓名\"。"));
}

}  // namespace tools
