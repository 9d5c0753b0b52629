#pragma once
// List box entries keep the bytes they came from beside the text they show, so a name whose
// bytes do not decode cleanly still goes back to its file unchanged.

#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QModelIndex;

namespace app {

void AppendEntry(QListWidget* box, const std::string& bytes);
std::string EntryBytes(const QListWidgetItem* item);
std::string EntryBytes(const QModelIndex& index);
std::vector<std::string> Entries(const QListWidget* box);
// The bytes of the (first) selected entry, or nothing when none is selected.
std::optional<std::string> SelectedEntry(const QListWidget* box);
void SetEntries(QListWidget* box, const std::vector<std::string>& entries);

// Lets the box scroll sideways as far as its widest entry plus 25 pixels.
void FitHorizontalExtent(QListWidget* box);

}  // namespace app
