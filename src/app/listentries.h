#pragma once
// List box entries keep the bytes they came from beside the text they show, so a name whose
// bytes do not decode cleanly still goes back to its file unchanged.

#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace app {

void AppendEntry(QListWidget* box, const std::string& bytes);
std::string EntryBytes(const QListWidgetItem* item);
std::vector<std::string> Entries(const QListWidget* box);
void SetEntries(QListWidget* box, const std::vector<std::string>& entries);

}  // namespace app
