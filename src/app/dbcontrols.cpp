#include "dbcontrols.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyleOptionHeader>
#include <QValidator>
#include <algorithm>

#include "error.h"
#include "gbtext.h"

namespace app {

using publicfunction::ToGb;
using publicfunction::ToQString;

// ---- DataSource -----------------------------------------------------------------------------

DataSource::DataSource(data::RecordStore& store) : store_(store) { store_.AddObserver(this); }

DataSource::~DataSource() { store_.RemoveObserver(this); }

void DataSource::AddLink(data::RecordStoreObserver* link) { links_.push_back(link); }

void DataSource::RemoveLink(data::RecordStoreObserver* link) { std::erase(links_, link); }

template <class F>
void DataSource::ForEach(F f) const {
  // A copy: a control may unlink itself while it is told.
  const std::vector<data::RecordStoreObserver*> links = links_;
  for (data::RecordStoreObserver* link : links) f(*link);
}

void DataSource::DataSetChanged() { ForEach([](auto& l) { l.DataSetChanged(); }); }
void DataSource::RecordChanged() { ForEach([](auto& l) { l.RecordChanged(); }); }
void DataSource::Scrolled() { ForEach([](auto& l) { l.Scrolled(); }); }
void DataSource::StateChanged() { ForEach([](auto& l) { l.StateChanged(); }); }
void DataSource::HandInPendingText() { ForEach([](auto& l) { l.HandInPendingText(); }); }

// ---- RecordTableModel -----------------------------------------------------------------------

RecordTableModel::RecordTableModel(DataSource& source, std::vector<std::string> columnFields, QObject* parent)
    : QAbstractTableModel(parent), source_(source), columnFields_(std::move(columnFields)) {
  source_.AddLink(this);
  Reset();
}

RecordTableModel::~RecordTableModel() { source_.RemoveLink(this); }

int RecordTableModel::ComputeRows() const {
  const data::RecordStore& store = source_.DataSet();
  if (!store.Active()) return 0;
  return store.RecordCount() + (store.GetState() == data::RecordStore::State::Insert ? 1 : 0);
}

std::vector<int> RecordTableModel::FieldIndexes() const {
  const data::RecordStore& store = source_.DataSet();
  std::vector<int> indexes;
  indexes.reserve(columnFields_.size());
  for (const std::string& name : columnFields_) {
    const auto index = store.Active() ? store.FindField(name) : std::nullopt;
    indexes.push_back(index ? static_cast<int>(*index) : -1);
  }
  return indexes;
}

void RecordTableModel::Reset() {
  ++changing_;
  beginResetModel();
  fieldIndex_ = FieldIndexes();
  rows_ = ComputeRows();
  endResetModel();
  --changing_;
}

void RecordTableModel::Follow(bool everything) {
  if (FieldIndexes() != fieldIndex_) return Reset();
  const int rows = ComputeRows();
  if (rows == rows_ && !everything) return;
  ++changing_;
  if (rows > rows_) {
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows({}, rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
  if (everything && rows_ > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
  --changing_;
}

void RecordTableModel::RecordChanged() {
  if (ComputeRows() != rows_) return Follow(true);
  const int row = CurrentRow();
  if (row >= 0 && row < rows_) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int RecordTableModel::CurrentRow() const {
  const data::RecordStore& store = source_.DataSet();
  return store.Active() ? store.RecNo() - 1 : -1;
}

int RecordTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RecordTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columnFields_.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  data::RecordStore& store = source_.DataSet();
  const int field = fieldIndex_.at(static_cast<size_t>(index.column()));
  if (field < 0 || !store.Active()) return {};
  const auto row = static_cast<size_t>(index.row());
  const auto column = static_cast<size_t>(field);
  // A cell shows one line, and no more of it than a column can be wide: a note of megabytes
  // would otherwise be decoded and measured at every paint of its cell. No character takes more
  // than four bytes, so these bytes hold every character shown.
  constexpr qsizetype kCellCharacters = 1000;
  constexpr size_t kCellBytes = kCellCharacters * 4 + 8;
  std::string text;
  bool cut = false;
  const auto keep = [&](std::string_view value) {
    cut = value.size() > kCellBytes;
    text = value.substr(0, kCellBytes);
  };
  if (row < static_cast<size_t>(store.RecordCount())) {
    if (store.IsTextField(column))
      keep(store.TextViewAt(row, column));
    else
      text = store.TextAt(row, column);
  } else if (store.GetState() == data::RecordStore::State::Insert) {
    keep(store.Fields(column).AsString());
  }
  // One line per cell: a memo's line breaks show as spaces.
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  QString shown = ToQString(text);
  if (cut || shown.size() > kCellCharacters) {
    qsizetype end = kCellCharacters;
    if (shown[end].isLowSurrogate() && shown[end - 1].isHighSurrogate()) --end;  // never half a character
    shown.truncate(end);
    shown += QChar(0x2026);  // …
  }
  return shown;
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return ToQString(columnFields_.at(static_cast<size_t>(section)));
  // The record indicator: a mark on the current row only.
  return section == CurrentRow() ? QStringLiteral("▶") : QString();
}

// ---- DBGrid ---------------------------------------------------------------------------------

namespace {

// The grid's headers keep their size hint until something that sizes them changes. The row
// header shows the record indicator on one row and nothing on the others, so its width never
// depends on the rows; Qt's header works it out by measuring the first and last hundred rows'
// contents after every change of a row's header (the indicator moving) and every row added or
// removed. The column header's captions change only with the columns. Without this the grid
// measured hundreds of captions in fonts each time the cursor moved.
class GridHeader : public QHeaderView {
 public:
  GridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
    // As the table's own headers are set up.
    setSectionsClickable(true);
    setHighlightSections(true);
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
      if (this->orientation() == Qt::Horizontal) hint_ = QSize();
    });
  }

  void setModel(QAbstractItemModel* model) override {
    for (const QMetaObject::Connection& c : modelConnections_) disconnect(c);
    modelConnections_.clear();
    QHeaderView::setModel(model);
    hint_ = QSize();
    if (!model) return;
    modelConnections_.push_back(connect(model, &QAbstractItemModel::modelReset, this, [this] { hint_ = QSize(); }));
    modelConnections_.push_back(
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation changed) {
          if (changed == Qt::Horizontal && orientation() == Qt::Horizontal) hint_ = QSize();
        }));
  }

  QSize sizeHint() const override {
    if (hint_.isValid()) return hint_;
    if (orientation() == Qt::Horizontal) {
      hint_ = QHeaderView::sizeHint();
    } else {
      // Measured as Qt measures a row whose header shows the indicator: in the bold face of the
      // header's font, which is wider than the plain one in some fonts (Windows' among them).
      QStyleOptionHeaderV2 option;
      initStyleOption(&option);
      option.section = 0;
      QFont bold = font();
      bold.setBold(true);
      option.fontMetrics = QFontMetrics(bold);
      option.text = QStringLiteral("▶");
      hint_ = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
    return hint_;
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint_ = QSize();
    QHeaderView::changeEvent(event);
  }

 private:
  mutable QSize hint_;
  std::vector<QMetaObject::Connection> modelConnections_;
};

}  // namespace

DBGrid::DBGrid(DataSource& source, std::vector<std::string> columnFields, ErrorSink onError, QWidget* parent)
    : QTableView(parent),
      source_(source),
      model_(new RecordTableModel(source, std::move(columnFields), this)),
      onError_(std::move(onError)) {
  setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
  setVerticalHeader(new GridHeader(Qt::Vertical, this));
  setModel(model_);
  source_.AddLink(this);  // after the model, so the model is up to date when the grid follows
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(true);
  setShowGrid(true);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(18);
  verticalHeader()->setMinimumWidth(12);
  FollowCursor();
}

DBGrid::~DBGrid() { source_.RemoveLink(this); }

void DBGrid::FollowCursor() {
  const int row = model_->CurrentRow();
  following_ = true;
  if (row >= 0 && row < model_->rowCount()) {
    const int column = std::max(0, currentIndex().column());
    const QModelIndex target = model_->index(row, column);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
  } else {
    selectionModel()->clearSelection();
  }
  // The record indicator moves: only the row it leaves and the row it comes to are drawn again
  // (a change announced for every row costs the header a walk over a million of them).
  const int rows = model_->rowCount();
  if (markedRow_ >= 0 && markedRow_ < rows && markedRow_ != row)
    emit model_->headerDataChanged(Qt::Vertical, markedRow_, markedRow_);
  if (row >= 0 && row < rows) emit model_->headerDataChanged(Qt::Vertical, row, row);
  markedRow_ = row;
  following_ = false;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (following_ || model_->Changing() || !current.isValid() || current.row() == model_->CurrentRow()) return;
  data::RecordStore& store = source_.DataSet();
  if (current.row() >= store.RecordCount()) return;  // the row of a record being inserted
  try {
    store.SetRecNo(current.row() + 1);
  } catch (const std::exception& e) {
    onError_(e.what());
    FollowCursor();
  }
}

void DBGrid::mousePressEvent(QMouseEvent* event) {
  // The click moved the focus away from an editor; when that editor refused its text (and took
  // the focus back to have it put right), the click goes no further, as a refused exit always did.
  if (const auto* editor = qobject_cast<const DBEdit*>(QApplication::focusWidget()); editor && editor->IsModified()) {
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) emit cellClicked();
}

void DBGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  data::RecordStore& store = source_.DataSet();
  if (store.Active() && store.GetState() == data::RecordStore::State::Insert && !store.Modified()) store.Cancel();
}

// ---- FieldLink ------------------------------------------------------------------------------

int FieldLink::FieldIndex() const {
  const data::RecordStore& store = Store();
  if (!store.Active()) return -1;
  const auto index = store.FindField(fieldName_);
  return index ? static_cast<int>(*index) : -1;
}

std::string FieldLink::Text() const {
  const int index = FieldIndex();
  return index < 0 ? std::string() : Store().Fields(static_cast<size_t>(index)).AsString();
}

int FieldLink::SizeInBytes() const {
  const int index = FieldIndex();
  if (index < 0) return 0;
  const data::FieldDef& def = Store().FieldDefs().at(static_cast<size_t>(index));
  return def.type == data::FieldType::String ? def.size : 0;
}

void FieldLink::StartEdit() {
  data::RecordStore& store = Store();
  if (store.Active() && store.GetState() == data::RecordStore::State::Browse) store.Edit();
}

void FieldLink::Assign(const std::string& text) {
  if (FieldIndex() < 0) return;
  StartEdit();
  Store().FieldByName(fieldName_).SetAsString(text);
}

// ---- FieldEditor ----------------------------------------------------------------------------

FieldEditor::FieldEditor(DataSource& source, std::string fieldName, ErrorSink onError)
    : link_(source, std::move(fieldName)), onError_(std::move(onError)) {
  source.AddLink(this);
}

FieldEditor::~FieldEditor() { link_.Source().RemoveLink(this); }

void FieldEditor::UserEdited() {
  if (modified_) return;
  try {
    link_.StartEdit();
    modified_ = true;
  } catch (const std::exception& e) {
    onError_(e.what());
    Reload(true);
  }
}

void FieldEditor::Reload(bool force) {
  const std::string fieldText = link_.Text();
  if (!force && modified_ && fieldText == shownFieldText_) return;  // another field changed
  shownFieldText_ = fieldText;
  modified_ = false;
  ShowFieldText(fieldText, link_.FieldIndex() < 0);
}

void FieldEditor::HandIn() {
  if (!modified_) return;
  link_.Assign(EditorText());  // may throw; the text stays pending then
  modified_ = false;
  shownFieldText_ = link_.Text();
}

bool FieldEditor::HandInOnExit() {
  try {
    HandIn();
    return true;
  } catch (const std::exception& e) {
    onError_(e.what());
    return false;
  }
}

// ---- DBEdit ---------------------------------------------------------------------------------

namespace {

// Input may not exceed the field's size in bytes of GB18030 text.
class ByteLimitValidator : public QValidator {
 public:
  ByteLimitValidator(const FieldLink& link, QObject* parent) : QValidator(parent), link_(link) {}
  State validate(QString& input, int&) const override {
    const int limit = link_.SizeInBytes();
    return limit > 0 && ToGb(input).size() > static_cast<size_t>(limit) ? Invalid : Acceptable;
  }

 private:
  const FieldLink& link_;
};

}  // namespace

DBEdit::DBEdit(DataSource& source, std::string fieldName, ErrorSink onError, QWidget* parent)
    : QLineEdit(parent), FieldEditor(source, std::move(fieldName), std::move(onError)) {
  setValidator(new ByteLimitValidator(Link(), this));
  connect(this, &QLineEdit::textEdited, this, [this] { UserEdited(); });
  Reload(true);
}

std::string DBEdit::EditorText() const { return ToGb(text()); }

void DBEdit::ShowFieldText(const std::string& fieldText, bool readOnly) {
  const QString shown = ToQString(fieldText);
  if (shown != text()) {
    setText(shown);
    // A value is read from its first character: a long phone or address shows its start, not
    // its tail. Setting the text leaves the cursor (and the view) at its end.
    setCursorPosition(0);
  } else if (!hasFocus()) {
    setCursorPosition(0);
  }
  setReadOnly(readOnly);
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The text the store refused stays here, and so does the focus, so it can be put right.
  if (!HandInOnExit()) setFocus(Qt::OtherFocusReason);
}

// ---- DBMemo ---------------------------------------------------------------------------------

namespace {

// The text a memo shows for a stored note: the note with its line breaks as the editor holds
// them, or, past the limits, a notice and the note's start. Only as many bytes are decoded as can
// hold the shown part (a character takes at most four bytes), so a note of any size costs no
// more than one at the limit.
struct MemoText {
  QString shown;
  bool part = false;
};

MemoText MemoTextOf(const std::string& fieldText, qsizetype longestLine, qsizetype most) {
  const size_t enough = static_cast<size_t>(most) * 4 + 8;
  const bool whole = fieldText.size() <= enough;
  QString text = ToQString(whole ? std::string_view(fieldText) : std::string_view(fieldText).substr(0, enough));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  qsizetype cut = -1;
  for (qsizetype i = 0, lineStart = 0; i < text.size(); ++i) {
    if (i >= most || i - lineStart >= longestLine) {
      cut = i;
      break;
    }
    if (text[i] == QLatin1Char('\n')) lineStart = i + 1;
  }
  if (cut < 0 && whole) return {std::move(text), false};
  // Text decoded from a part of the bytes is longer than the limit and cut above; were it not,
  // it would still be only a part.
  if (cut < 0) cut = text.size();
  // Never half a character.
  if (cut > 0 && cut < text.size() && text[cut].isLowSurrogate() && text[cut - 1].isHighSurrogate()) --cut;
  text.truncate(cut);
  const qsizetype characters = static_cast<qsizetype>(text.toUcs4().size());
  const QString notice =
      QString::fromUtf8(u8"（内容过长，这里只显示前 %1 个字，而且不能修改；全文仍完整保存在记录中，不会丢失。）")
          .arg(characters);
  return {notice + QStringLiteral("\n\n") + text, true};
}

}  // namespace

DBMemo::DBMemo(DataSource& source, std::string fieldName, ErrorSink onError, QWidget* parent)
    : QPlainTextEdit(parent), FieldEditor(source, std::move(fieldName), std::move(onError)) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // A note shown in part is never the user's text: it is not handed in.
    if (!loading_ && !showsPart_) UserEdited();
  });
  Reload(true);
}

std::string DBMemo::EditorText() const {
  const std::string text = ToGb(toPlainText());
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void DBMemo::ShowFieldText(const std::string& fieldText, bool readOnly) {
  MemoText memo = MemoTextOf(fieldText, kLongestShownLine, kMostShown);
  showsPart_ = memo.part;
  if (memo.shown != toPlainText()) {
    loading_ = true;
    setPlainText(memo.shown);
    loading_ = false;
  }
  setReadOnly(readOnly || showsPart_);
}

void DBMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  HandInOnExit();
}

}  // namespace app
