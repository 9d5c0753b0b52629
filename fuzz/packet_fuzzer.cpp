// Feeds arbitrary bytes to the packet reader the way a data file reaches it. Whatever it reads
// must convert to text without trouble, and what it writes must read back to the same records.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "datapacket.h"
#include "error.h"
#include "fieldtext.h"
#include "recordstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  data::RecordStore store;
  try {
    store.LoadFromBytes(input, "fuzz");
  } catch (const platform::Error&) {
    return 0;  // refused cleanly
  }
  for (size_t r = 0; r < static_cast<size_t>(store.RecordCount()); ++r)
    for (size_t f = 0; f < store.FieldCount(); ++f) (void)store.TextAt(r, f);
  store.First();
  while (!store.Eof()) store.Next();

  const std::string written = store.SaveToBytes();
  data::Packet again;
  try {
    again = data::DecodePacket(written, "written");
  } catch (const platform::Error&) {
    std::abort();  // we wrote something we cannot read
  }
  if (again.rows.size() != static_cast<size_t>(store.RecordCount())) std::abort();
  for (size_t r = 0; r < again.rows.size(); ++r)
    for (size_t f = 0; f < store.FieldCount(); ++f) {
      const bool set = data::Row::IsSet(again.rows[r], f);
      if (set != store.IsSetAt(r, f)) std::abort();
      if (set && data::ValueToText(again.fields[f], data::Row::Value(again.rows[r], f)) != store.TextAt(r, f))
        std::abort();
    }
  return 0;
}
