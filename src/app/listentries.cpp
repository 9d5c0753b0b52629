#include "listentries.h"

#include <QListWidget>

#include "gbtext.h"

namespace app {

namespace {
constexpr int kBytesRole = Qt::UserRole + 1;
}

void AppendEntry(QListWidget* box, const std::string& bytes) {
  auto* item = new QListWidgetItem(publicfunction::ToQString(bytes));
  item->setData(kBytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  box->addItem(item);
}

std::string EntryBytes(const QListWidgetItem* item) {
  const QVariant bytes = item->data(kBytesRole);
  if (!bytes.isValid()) return publicfunction::ToGb(item->text());
  const QByteArray raw = bytes.toByteArray();
  return std::string(raw.constData(), static_cast<size_t>(raw.size()));
}

std::vector<std::string> Entries(const QListWidget* box) {
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(box->count()));
  for (int i = 0; i < box->count(); ++i) entries.push_back(EntryBytes(box->item(i)));
  return entries;
}

void SetEntries(QListWidget* box, const std::vector<std::string>& entries) {
  box->setUpdatesEnabled(false);
  box->clear();
  for (const std::string& entry : entries) AppendEntry(box, entry);
  box->setUpdatesEnabled(true);
}

}  // namespace app
