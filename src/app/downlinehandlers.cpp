// The grid menu's "下线图": the downline of the current person in a window of its own, from which
// a double-click makes a person current here.

#include "contactschema.h"
#include "downline.h"
#include "downlinewindow.h"
#include "publicfunction.h"
#include "tform1.h"

void TForm1::N8Click() {
  // A pending change is posted first, so that the tree sees the records as the grid shows them.
  ClientDataSet1.CheckBrowseMode();
  if (ClientDataSet1.RecordCount() == 0) return;
  const std::string name = publicfunction::Trim(ClientDataSet1.FieldByName(data::kFieldName).AsString());
  auto* window = new downline::DownlineWindow(ClientDataSet1, name, this);
  window->onPersonChosen = [this](std::optional<size_t> row, const std::string& chosen) {
    Guard([&] {
      if (const auto found = downline::FindPersonRow(ClientDataSet1, row, chosen))
        ClientDataSet1.SetRecNo(static_cast<int>(*found) + 1);
    });
  };
  window->show();
}
