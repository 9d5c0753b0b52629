/*
 * Each list item carries the exact bytes it was made from, under a private data role, beside the
 * decoded text it shows. EntryBytes reads those bytes back. For an item without them, as when some
 * other code added it, EntryBytes re-encodes the shown text instead. SetEntries and Entries
 * round-trip a byte vector through a box this way. FitHorizontalExtent widens every item to the
 * widest text.
 */
#include "listentries.h"

#include <QFontMetrics>
#include <QListWidget>
#include <algorithm>

#include "gbtext.h"

namespace app {

namespace {
constexpr int kBytesRole = Qt::UserRole + 1;
}

void AppendEntry(QListWidget* box, const std::string& bytes) {
  auto* item = new QListWidgetItem(publicfunction::ToQString(bytes));
  // The length is passed explicitly, so the QByteArray holds exactly the string's bytes, embedded
  // NUL bytes included.
  item->setData(kBytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  box->addItem(item);
}

std::string EntryBytes(const QListWidgetItem* item) {
  const QVariant bytes = item->data(kBytesRole);
  // An item lacking the role gives its shown text converted to GB.
  if (!bytes.isValid()) return publicfunction::ToGb(item->text());
  const QByteArray raw = bytes.toByteArray();
  return std::string(raw.constData(), static_cast<size_t>(raw.size()));
}

std::string EntryBytes(const QModelIndex& index) {
  const QVariant bytes = index.data(kBytesRole);
  if (!bytes.isValid()) return publicfunction::ToGb(index.data(Qt::DisplayRole).toString());
  const QByteArray raw = bytes.toByteArray();
  return std::string(raw.constData(), static_cast<size_t>(raw.size()));
}

std::optional<std::string> SelectedEntry(const QListWidget* box) {
  const QList<QListWidgetItem*> selected = box->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  // With several items selected, only the first that selectedItems returns is used.
  return EntryBytes(selected.front());
}

std::vector<std::string> Entries(const QListWidget* box) {
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(box->count()));
  for (int i = 0; i < box->count(); ++i) entries.push_back(EntryBytes(box->item(i)));
  return entries;
}

void SetEntries(QListWidget* box, const std::vector<std::string>& entries) {
  // Painting is switched off while the box is cleared and refilled, and switched on again once the
  // last entry is in.
  box->setUpdatesEnabled(false);
  box->clear();
  for (const std::string& entry : entries) AppendEntry(box, entry);
  box->setUpdatesEnabled(true);
}

}  // namespace app

namespace app {

void FitHorizontalExtent(QListWidget* box) {
  const QFontMetrics metrics(box->font());
  int widest = 0;
  for (int i = 0; i < box->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(box->item(i)->text()));
  // A list view scrolls as far as its widest item; giving every item that width sets the extent.
  for (int i = 0; i < box->count(); ++i) {
    QListWidgetItem* item = box->item(i);
    // Every item gets the widest text width plus 25 and one line's height; an empty box is left
    // unchanged.
    item->setSizeHint(QSize(widest + 25, metrics.height()));
  }
}

}  // namespace app
