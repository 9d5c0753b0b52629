#pragma once
// The preview of a CSV file before it is imported: its first rows under their headers, and above
// each column the field its values go to (or "(不导入)"), as guessed from the header; the user
// corrects the guess and imports, or cancels.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "csv.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tools {

class CsvMappingDialog : public QDialog {
  Q_OBJECT

 public:
  // Rows of the preview; the rest of the file is counted above it.
  static constexpr int kPreviewRows = 20;

  // count: what the import would do under a mapping ("将新增 2 人, ..."), shown below the table
  // and told again whenever the mapping changes; without it nothing is shown.
  using Counter = std::function<std::string(const exchange::ColumnMapping&)>;
  CsvMappingDialog(const exchange::CsvTable& table, const exchange::ColumnMapping& guessed,
                   QWidget* parent = nullptr, Counter count = {});

  // The field each column goes to, "" for a column not imported.
  exchange::ColumnMapping Mapping() const;

  QTableWidget* Preview() const { return preview_; }
  // The choice above a column: "(不导入)" first, then the fields in their order, then "记入备注"
  // and the parts of a name ("姓", "名", "中间名").
  QComboBox* FieldBox(int column) const { return boxes_.at(static_cast<size_t>(column)); }
  // Chooses the field (GB18030; "" for none) of a column, as picking it in its box does.
  void ChooseField(int column, const std::string& field);
  QPushButton* ImportButton() const { return import_; }
  QPushButton* CancelButton() const { return cancel_; }
  // What is missing before the file can be imported; "" when nothing is.
  QLabel* Hint() const { return hint_; }
  // The counts of the import under the current mapping (GB18030 text of count, as Qt text).
  QLabel* Counts() const { return counts_; }

 private:
  void UpdateState();

  QTableWidget* preview_ = nullptr;
  std::vector<QComboBox*> boxes_;
  QPushButton* import_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* hint_ = nullptr;
  QLabel* counts_ = nullptr;
  Counter count_;
};

}  // namespace tools
