#pragma once
// What the exchange tests share: people written as UTF-8 literals, shown as UTF-8 text in
// failure messages, and contact stores filled the same way.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "contactschema.h"
#include "gbtext.h"
#include "people.h"
#include "recordstore.h"

namespace exchangetest {

using Fields = std::initializer_list<std::pair<std::u8string_view, std::u8string_view>>;

// unfiled: values without a field of their own, label and value.
inline exchange::Person P(Fields fields, Fields unfiled = {}) {
  exchange::Person person;
  for (const auto& [field, text] : fields) person[publicfunction::Gb(field)] = publicfunction::Gb(text);
  for (const auto& [label, text] : unfiled) person.unfiled.emplace_back(publicfunction::Gb(label), publicfunction::Gb(text));
  return person;
}

// People as readable text, one per line, fields in the record's order.
inline std::string Show(const std::vector<exchange::Person>& people) {
  std::string text;
  for (const exchange::Person& person : people) {
    text += "{";
    for (const data::FieldDef& field : data::ContactFields())
      if (const auto it = person.find(field.name); it != person.end())
        text += " " + exchange::Utf8FromGb(field.name) + "=[" + exchange::Utf8FromGb(it->second) + "]";
    for (const auto& [label, value] : person.unfiled)
      text += " +" + exchange::Utf8FromGb(label) + "=[" + exchange::Utf8FromGb(value) + "]";
    text += " }\n";
  }
  return text;
}

inline void Fill(data::RecordStore& store, const std::vector<exchange::Person>& records) {
  for (const exchange::Person& record : records) {
    store.Append();
    for (const auto& [field, text] : record) store.FieldByName(field).SetAsString(text);
    store.Post();
  }
}

// Every record with every field as text, in record order, for comparing whole stores.
inline std::vector<exchange::Person> Records(const data::RecordStore& store) {
  std::vector<exchange::Person> records;
  for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row) {
    exchange::Person record;
    for (size_t f = 0; f < store.FieldCount(); ++f)
      if (std::string text = store.TextAt(row, f); !text.empty()) record[store.FieldName(f)] = std::move(text);
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace exchangetest
