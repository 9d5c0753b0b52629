#pragma once
// The data-aware controls: a data source that passes the record store's notifications on to its
// controls, a table model and grid over the store, and line and memo editors bound to one field.
// They behave as the original's data-aware controls did: editors show the current record's text,
// typing opens the record for editing, and typed text reaches the record when the editor loses
// the focus or when the store asks for pending text before a post.

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "recordstore.h"

namespace app {

// Reports an error the way the program's default error handler does.
using ErrorSink = std::function<void(const std::string& message)>;

// Sits between the store and its controls: it hands every notification of the store to the
// controls linked to it, in the order they were linked. The calls are direct, so an error while
// a control hands in its text reaches the store operation that asked for it.
class DataSource : public data::RecordStoreObserver {
 public:
  explicit DataSource(data::RecordStore& store);
  ~DataSource() override;
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  data::RecordStore& DataSet() const { return store_; }
  void AddLink(data::RecordStoreObserver* link);
  void RemoveLink(data::RecordStoreObserver* link);

  void DataSetChanged() override;
  void RecordChanged() override;
  void Scrolled() override;
  void StateChanged() override;
  void HandInPendingText() override;

 private:
  template <class F>
  void ForEach(F f) const;

  data::RecordStore& store_;
  std::vector<data::RecordStoreObserver*> links_;
};

// Rows are the store's records in record order (plus the open new record while inserting);
// columns are the given fields. Values are read by row, so painting never moves the cursor.
class RecordTableModel : public QAbstractTableModel, private data::RecordStoreObserver {
  Q_OBJECT

 public:
  RecordTableModel(DataSource& source, std::vector<std::string> columnFields, QObject* parent = nullptr);
  ~RecordTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The row of the current record.
  int CurrentRow() const;
  // Whether the model is telling its views of a change: a view's current row moving then is not
  // the user's choice.
  bool Changing() const { return changing_ > 0; }

 private:
  void DataSetChanged() override { Follow(true); }
  void RecordChanged() override;
  void StateChanged() override { Follow(false); }
  void Reset();
  // Brings the views up to the store. A change of fields resets them; otherwise rows added or
  // removed are announced at the end, and every row is marked changed when the records may have
  // changed (everything) or only as many as were added or removed. The rows keep no identity of
  // their own here, so this is all a view needs, and at a million records a reset costs the
  // header milliseconds where this costs next to nothing.
  void Follow(bool everything);
  std::vector<int> FieldIndexes() const;
  int ComputeRows() const;

  DataSource& source_;
  std::vector<std::string> columnFields_;
  std::vector<int> fieldIndex_;  // -1 for a field the loaded store lacks
  int rows_ = 0;
  int changing_ = 0;
};

class DBGrid : public QTableView, private data::RecordStoreObserver {
  Q_OBJECT

 public:
  DBGrid(DataSource& source, std::vector<std::string> columnFields, ErrorSink onError, QWidget* parent = nullptr);
  ~DBGrid() override;
  RecordTableModel* Model() const { return model_; }
  // Selects the row of the current record.
  void FollowCursor();

 signals:
  // The user clicked a cell; the clicked row is already current.
  void cellClicked();

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void mousePressEvent(QMouseEvent* event) override;
  // A new record in which nothing was entered is dropped when the grid loses the focus.
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void DataSetChanged() override { FollowCursor(); }
  void Scrolled() override { FollowCursor(); }
  void StateChanged() override { FollowCursor(); }

  DataSource& source_;
  RecordTableModel* model_;
  ErrorSink onError_;
  bool following_ = false;
  int markedRow_ = -1;  // the row whose header shows the record indicator
};

// Shared binding of an editor to one field of the current record.
class FieldLink {
 public:
  FieldLink(DataSource& source, std::string fieldName) : source_(source), fieldName_(std::move(fieldName)) {}
  DataSource& Source() const { return source_; }
  const std::string& FieldName() const { return fieldName_; }
  data::RecordStore& Store() const { return source_.DataSet(); }
  // The field in the loaded store, or -1 when the store lacks it or is closed.
  int FieldIndex() const;
  std::string Text() const;       // "" without a current record
  int SizeInBytes() const;        // string fields: the size; otherwise 0 (no limit)
  void StartEdit();               // puts the store into the editing state
  void Assign(const std::string& text);

 private:
  DataSource& source_;
  std::string fieldName_;
};

// What a line editor and a memo editor share: showing the field, opening the record when the user
// types, and handing the typed text in.
class FieldEditor : public data::RecordStoreObserver {
 public:
  const std::string& FieldName() const { return link_.FieldName(); }
  bool IsModified() const { return modified_; }
  // Assigns typed text to the field now; throws what the store throws (a date it cannot read).
  void HandIn();

 protected:
  FieldEditor(DataSource& source, std::string fieldName, ErrorSink onError);
  ~FieldEditor() override;
  FieldEditor(const FieldEditor&) = delete;
  FieldEditor& operator=(const FieldEditor&) = delete;

  // The editor's text as the store is to hold it, and showing the field's text.
  virtual std::string EditorText() const = 0;
  virtual void ShowFieldText(const std::string& text, bool readOnly) = 0;

  // force: another record or new data; otherwise only a change of this editor's own field
  // replaces text the user is typing.
  void Reload(bool force);
  void UserEdited();
  // After the editor lost the focus; returns false when the store refused the text.
  bool HandInOnExit();

  const FieldLink& Link() const { return link_; }

 private:
  void DataSetChanged() override { Reload(true); }
  void Scrolled() override { Reload(true); }
  void RecordChanged() override { Reload(false); }
  void HandInPendingText() override { HandIn(); }

  FieldLink link_;
  ErrorSink onError_;
  bool modified_ = false;
  std::string shownFieldText_;  // the field's text as last shown
};

class DBEdit : public QLineEdit, public FieldEditor {
  Q_OBJECT

 public:
  DBEdit(DataSource& source, std::string fieldName, ErrorSink onError, QWidget* parent = nullptr);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  std::string EditorText() const override;
  void ShowFieldText(const std::string& text, bool readOnly) override;
};

// A note may be of any length, but laying out a line costs more than its length (a line of 1 MB
// takes minutes, and every line of a note is laid out as it comes into view). A note with a line
// longer than kLongestShownLine characters, or longer than kMostShown in all, is therefore shown
// only up to the first of those limits, after a notice saying so, and read-only: the editor then
// never hands its text in, so the stored note stays whole through posts, saves and moves. Notes
// within the limits are shown and edited whole, as ever.
class DBMemo : public QPlainTextEdit, public FieldEditor {
  Q_OBJECT

 public:
  static constexpr qsizetype kLongestShownLine = 10'000;
  static constexpr qsizetype kMostShown = 200'000;

  DBMemo(DataSource& source, std::string fieldName, ErrorSink onError, QWidget* parent = nullptr);
  // Whether the note is too long to show whole, and only its start is shown.
  bool ShowsPart() const { return showsPart_; }

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  std::string EditorText() const override;
  void ShowFieldText(const std::string& text, bool readOnly) override;

 private:
  bool loading_ = false;
  bool showsPart_ = false;
};

}  // namespace app
