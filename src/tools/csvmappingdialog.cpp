/*
 * Shows a CSV file's header and its first rows, with a combo box for each column placed in the
 * table's top row. Targets() is one fixed list that the box building, Mapping and ChooseField all
 * share: box index i above 0 means Targets()[i - 1], and index 0 means the column is not imported.
 * Each change in a box runs UpdateState. UpdateState rebuilds the mapping, turns on the import
 * button only when some column gives a name, and passes the mapping to the counter for the text
 * below the table.
 */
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

namespace {

// Every target of a column, in the order its box offers them after "(不导入)".
const std::vector<std::string>& Targets() {
  // Built once, on the first call: the contact fields in schema order, then the four extra
  // targets. Box indexes are offsets into this list, so its order must be the same when the boxes
  // are filled and when they are read.
  static const std::vector<std::string> targets = [] {
    std::vector<std::string> all;
    for (const data::FieldDef& field : data::ContactFields()) all.push_back(field.name);
    for (const std::string* other : {&exchange::kToRemarks, &exchange::kFamilyName, &exchange::kGivenName,
                                     &exchange::kMiddleName})
      all.push_back(*other);
    return all;
  }();
  return targets;
}

}  // namespace

CsvMappingDialog::CsvMappingDialog(const exchange::CsvTable& table, const exchange::ColumnMapping& guessed,
                                   QWidget* parent, Counter count)
    : QDialog(parent), count_(std::move(count)) {
  setObjectName(QStringLiteral("CsvMappingDialog"));
  setWindowTitle(QStr(u8"导入 CSV"));
  const int columns = static_cast<int>(table.header.size());
  // Capped at kPreviewRows. A file with 50 rows shows 20, and a file with 5 rows shows all 5.
  const int shownRows = std::min(static_cast<int>(table.rows.size()), kPreviewRows);

  auto* intro = new QLabel(QStr(u8"文件共有 %1 行联系人。请在每一列上方选择它要导入的字段:")
                               .arg(table.rows.size()),
                           this);
  // One row more than the preview rows: row 0 holds the boxes, so the file's row r appears in
  // table row r + 1.
  preview_ = new QTableWidget(shownRows + 1, columns, this);
  preview_->setObjectName(QStringLiteral("CsvPreview"));
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QStringList headers;
  for (const std::string& header : table.header) headers << ToQString(header);
  preview_->setHorizontalHeaderLabels(headers);
  // The box row gets an empty label, and the file's rows are numbered from 1.
  QStringList rowLabels{QString()};
  for (int row = 1; row <= shownRows; ++row) rowLabels << QString::number(row);
  preview_->setVerticalHeaderLabels(rowLabels);

  // The first row of the table holds the choices, so each sits above its own column.
  for (int column = 0; column < columns; ++column) {
    auto* box = new QComboBox(preview_);
    box->setObjectName(QStringLiteral("CsvField%1").arg(column));
    box->addItem(QStr(u8"(不导入)"));
    for (const std::string& target : Targets()) box->addItem(ToQString(target));
    boxes_.push_back(box);
    // The guess is set before the box is connected to UpdateState. That way, choosing it does not
    // call UpdateState while import_, hint_ and counts_ are still null.
    if (static_cast<size_t>(column) < guessed.size()) ChooseField(column, guessed[static_cast<size_t>(column)]);
    preview_->setCellWidget(0, column, box);
    connect(box, &QComboBox::currentIndexChanged, this, &CsvMappingDialog::UpdateState);
  }
  for (int row = 0; row < shownRows; ++row) {
    // A row with fewer cells than the header leaves the rest of its columns empty. Cells beyond
    // the header's width are not shown.
    const exchange::CsvRows::Row cells = table.rows[static_cast<size_t>(row)];
    for (int column = 0; column < columns && static_cast<size_t>(column) < cells.size(); ++column)
      preview_->setItem(row + 1, column, new QTableWidgetItem(ToQString(cells[static_cast<size_t>(column)])));
  }
  preview_->resizeColumnsToContents();

  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("CsvHint"));
  counts_ = new QLabel(this);
  counts_->setObjectName(QStringLiteral("CsvCounts"));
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
  layout->addWidget(counts_);
  layout->addWidget(hint_);
  layout->addWidget(buttons);
  resize(760, 420);
  // Runs once after every widget exists, so the guessed mapping already sets the button, hint and
  // counts when the dialog opens.
  UpdateState();
}

exchange::ColumnMapping CsvMappingDialog::Mapping() const {
  exchange::ColumnMapping mapping;
  for (const QComboBox* box : boxes_) {
    const int index = box->currentIndex();
    // For example, index 3 gives Targets()[2], and index 0 ("(不导入)") gives "".
    mapping.push_back(index > 0 ? Targets()[static_cast<size_t>(index - 1)] : std::string());
  }
  return mapping;
}

void CsvMappingDialog::ChooseField(int column, const std::string& field) {
  int index = 0;
  const std::vector<std::string>& targets = Targets();
  // No match leaves index 0, so an unknown field shows as not imported. If a name appears twice in
  // the list, the later entry wins.
  for (size_t t = 0; t < targets.size(); ++t)
    if (targets[t] == field) index = static_cast<int>(t) + 1;
  FieldBox(column)->setCurrentIndex(index);
}

void CsvMappingDialog::UpdateState() {
  // Records are found and named by "姓名": without it nothing could be imported.
  // A name may come in parts (family and given name), as Google and Outlook write it.
  const exchange::ColumnMapping mapping = Mapping();
  const auto has = [&mapping](const std::string& target) {
    return std::find(mapping.begin(), mapping.end(), target) != mapping.end();
  };
  // A family or given name alone is enough, since a name may be built from its parts.
  const bool named = has(data::kFieldName) || has(exchange::kFamilyName) || has(exchange::kGivenName);
  import_->setEnabled(named);
  hint_->setText(named ? QString() : QStr(u8"请选择哪一列是 \"姓名\"。"));
  // The counter is only asked when a name is mapped; otherwise the counts line is cleared.
  if (count_) counts_->setText(named ? ToQString(count_(mapping)) : QString());
}

}  // namespace tools
