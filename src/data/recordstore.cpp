#include "recordstore.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "error.h"
#include "fieldtext.h"
#include "filesystem.h"
#include "gbtext.h"
#include "inparts.h"
#include "textrules.h"

namespace data {

using platform::Error;
using publicfunction::Gb;

namespace {

// The engine's own messages, in its words: the program shows them as they are.
const char* const kEmptyDataSet = "Cannot perform this operation on an empty dataset";
const char* const kClosedDataSet = "Cannot perform this operation on a closed dataset";
const char* const kNotEditing = "Dataset not in edit or insert mode";
const char* const kRecordNotFound = "Record not found";

// The index field must be among the fields of what a store loads. Checked before the store
// closes, so that such a file leaves the store as it was.
void RequireIndexField(const std::vector<FieldDef>& fields, const std::string& indexField) {
  if (indexField.empty()) return;
  for (const FieldDef& f : fields)
    if (publicfunction::EqualsIgnoringAsciiCase(f.name, indexField)) return;
  throw Error("Field '" + indexField + "' not found");
}

}  // namespace

// --- Field ---

const std::string& Field::FieldName() const { return store_->FieldName(index_); }
FieldType Field::DataType() const { return store_->fields_.at(index_).type; }
int Field::Size() const {
  const FieldDef& f = store_->fields_.at(index_);
  return f.type == FieldType::String ? f.size : 0;
}
bool Field::IsNull() const { return store_->FieldIsNull(index_); }
std::string Field::AsString() const { return store_->FieldText(index_); }
void Field::SetAsString(std::string_view text) {
  store_->CheckActive();
  store_->SetFieldValue(index_, TextToValue(store_->fields_.at(index_), text));
}
void Field::Clear() { store_->SetFieldValue(index_, std::nullopt); }

// --- Structure and files ---

RecordStore::~RecordStore() {
  // The controls may already be gone; nobody is left to hand in text or to redraw.
  observers_.clear();
  try {
    Close();
  } catch (...) {
    // Nowhere to report it from here; the owner calls Close itself to learn of a failed write.
  }
}

void RecordStore::CloseLeavingRecordsToProcessEnd() {
  if (!Active()) return;
  CheckBrowseMode();  // what a control still holds is posted, and then there is something to write
  if (unsaved_) return;
  // Kept where the process can still reach them, so that leak checkers count them as in use
  // rather than lost.
  static auto* const left = new std::vector<std::vector<std::string>>;
  left->push_back(std::move(slots_));
  slots_.clear();
  order_.clear();
  slotIds_.clear();
  slotKeyPrefixes_.clear();
  slotKeyLengths_.clear();
  freeSlots_.clear();
  current_ = 0;
  Close();
}

void RecordStore::CreateDataSet(std::vector<FieldDef> fields) {
  Packet packet;
  packet.fields = std::move(fields);
  Close();
  Open(std::move(packet));
}

void RecordStore::Open(Packet packet) {
  std::optional<size_t> index;
  if (!indexFieldName_.empty()) {
    for (size_t i = 0; i < packet.fields.size(); ++i)
      if (publicfunction::EqualsIgnoringAsciiCase(packet.fields[i].name, indexFieldName_)) index = i;
    if (!index) throw Error("Field '" + indexFieldName_ + "' not found");
  }
  fields_ = std::move(packet.fields);
  slots_ = std::move(packet.rows);
  ++version_;
  ++generation_;
  // As much room as the records have (see DecodePacketFile), so that adding one moves nothing.
  slotIds_.clear();
  slotIds_.reserve(slots_.capacity());
  slotIds_.resize(slots_.size());
  std::iota(slotIds_.begin(), slotIds_.end(), nextId_);
  nextId_ += slots_.size();
  order_.Assign(slots_.size());
  freeSlots_.clear();
  indexField_ = index;
  current_ = 0;
  if (index && packet.keys.field == index && packet.keys.prefixes.size() == slots_.size() &&
      packet.keys.lengths.size() == slots_.size()) {
    // Taken as the records were read: the records need not be visited again.
    slotKeyPrefixes_ = std::move(packet.keys.prefixes);
    slotKeyLengths_ = std::move(packet.keys.lengths);
    SortOnKeyStarts();
  } else {
    Resort();
  }
  current_ = 0;
  bof_ = true;
  eof_ = order_.empty();
  editRow_.clear();
  modified_ = false;
  unsaved_ = false;
  SetState(State::Browse);
  NotifyDataSetChanged();
}

void RecordStore::LoadFromBytes(std::string_view bytes, const std::string& sourceName) {
  // Read first: a file that cannot be read leaves the store as it was.
  LoadPacket(DecodePacket(bytes, sourceName));
}

void RecordStore::LoadPacket(Packet packet) {
  RequireIndexField(packet.fields, indexFieldName_);
  Close();
  Open(std::move(packet));
}

void RecordStore::LoadFromFile(const std::string& path) {
  Packet packet = DecodePacketFile(path, indexFieldName_);
  RequireIndexField(packet.fields, indexFieldName_);
  // Text a control still holds belongs to what closing writes, so take it in before deciding.
  if (Active()) CheckBrowseMode();
  const bool writesFirst = Active() && unsaved_ && !fileName_.empty();
  Close();
  // Closing wrote the store to its file; when that is the file being loaded, load what it
  // holds now.
  if (writesFirst && fileName_ == path) packet = DecodePacketFile(path, indexFieldName_);
  Open(std::move(packet));
}

std::string RecordStore::SaveToBytes() {
  CheckActive();
  CheckBrowseMode();
  return EncodePacket(fields_, RowsInOrder(slots_, order_.begin(), order_.size()));
}

void RecordStore::SaveToFile(const std::string& path) {
  CheckActive();
  CheckBrowseMode();
  // Written as it is encoded: the packet of a large store is never held whole beside it.
  platform::WriteFileAtomic(path, [this](const platform::ByteSink& write) {
    EncodePacketInPieces(fields_, RowsInOrder(slots_, order_.begin(), order_.size()), write);
  });
  if (path == fileName_) unsaved_ = false;
}

void RecordStore::Close() {
  if (!Active()) return;
  CheckBrowseMode();
  if (unsaved_ && !fileName_.empty()) SaveToFile(fileName_);
  fields_.clear();
  TakeRowsInOrder({}, {});
  ++generation_;
  LookAtAllAgain();
  editRow_.clear();
  current_ = 0;
  bof_ = eof_ = true;
  modified_ = false;
  unsaved_ = false;
  indexField_.reset();
  SetState(State::Inactive);
  NotifyDataSetChanged();
}

void RecordStore::EmptyDataSet() {
  CheckActive();
  CheckBrowseMode();
  if (!order_.empty()) unsaved_ = true;
  TakeRowsInOrder({}, {});
  ++generation_;
  current_ = 0;
  bof_ = eof_ = true;
  NotifyDataSetChanged();
}

void RecordStore::SetIndexFieldNames(const std::string& fieldName) {
  std::optional<size_t> index;
  if (!fieldName.empty() && Active()) {
    index = FieldIndex(fieldName);
    if (!IsTextType(fields_[*index].type))
      throw Error(Gb(u8"索引字段 \"") + fieldName + Gb(u8"\" 不是文本字段"));
  }
  if (Active()) CheckBrowseMode();
  indexFieldName_ = fieldName;
  if (!Active()) return;
  indexField_ = index;
  Resort();
  NotifyDataSetChanged();
}

void RecordStore::Resort() {
  Compact();
  ClearKeyStarts();
  if (!indexField_) return;
  // After Compact the slots are the rows. One walk along the records takes the first eight bytes
  // of every key and how long it is (9 for longer); after it, keys are compared from these
  // arrays, and the records themselves only where two keys longer than eight bytes start alike.
  // A key of at most eight bytes is all in its prefix (padded with zeros), so of two equal
  // prefixes the shorter key is a start of the longer and comes first.
  for (uint32_t slot = 0; slot < slots_.size(); ++slot) SetKeyStart(slot, KeyOf(slots_[slot]));
  SortOnKeyStarts();
}

void RecordStore::SortOnKeyStarts() {
  const size_t n = slots_.size();
  const std::vector<uint8_t>& lengths = slotKeyLengths_;
  const auto compare = [&](uint32_t a, uint32_t b) {
    if (slotKeyPrefixes_[a] != slotKeyPrefixes_[b]) return slotKeyPrefixes_[a] < slotKeyPrefixes_[b] ? -1 : 1;
    if (lengths[a] <= 8 || lengths[b] <= 8) return static_cast<int>(lengths[a]) - static_cast<int>(lengths[b]);
    return CompareKeys(slots_[a], slots_[b]);
  };
  // A data file we wrote is in key order already: one look along the arrays says so, and a
  // million records are then not sorted again.
  bool sorted = true;
  for (uint32_t i = 1; i < n && sorted; ++i) sorted = compare(i - 1, i) <= 0;
  if (sorted) return;
  const uint64_t currentId = n == 0 ? 0 : slotIds_[current_ < n ? current_ : 0];
  std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
  ++version_;
  Compact();
  const auto at = std::find(slotIds_.begin(), slotIds_.end(), currentId);
  current_ = at == slotIds_.end() ? 0 : static_cast<size_t>(at - slotIds_.begin());
}

void RecordStore::Compact() {
  bool inOrder = freeSlots_.empty() && order_.size() == slots_.size();
  for (size_t i = 0; i < order_.size() && inOrder; ++i) inOrder = order_[i] == i;
  if (inOrder) return;
  const bool withPrefixes = !slotKeyPrefixes_.empty();
  const size_t n = order_.size();
  std::vector<std::string> rows;
  std::vector<uint64_t> ids;
  std::vector<uint64_t> prefixes;
  std::vector<uint8_t> lengths;
  rows.reserve(slots_.capacity());
  ids.reserve(slots_.capacity());
  if (withPrefixes) {
    prefixes.reserve(slots_.capacity());
    lengths.reserve(slots_.capacity());
  }
  for (size_t row = 0; row < n; ++row) {
    const uint32_t slot = order_[row];
    rows.push_back(std::move(slots_[slot]));
    ids.push_back(slotIds_[slot]);
    if (withPrefixes) {
      prefixes.push_back(slotKeyPrefixes_[slot]);
      lengths.push_back(slotKeyLengths_[slot]);
    }
  }
  slots_ = std::move(rows);
  slotIds_ = std::move(ids);
  slotKeyPrefixes_ = std::move(prefixes);
  slotKeyLengths_ = std::move(lengths);
  freeSlots_.clear();
  std::iota(order_.begin(), order_.end(), uint32_t{0});
}

void RecordStore::TakeRowsInOrder(std::vector<std::string> rows, std::vector<uint64_t> ids) {
  slots_ = std::move(rows);
  slotIds_ = std::move(ids);
  freeSlots_.clear();
  order_.Assign(slots_.size());
  ++version_;
  RebuildKeyPrefixes();
}

void RecordStore::ClearKeyStarts() {
  slotKeyPrefixes_.clear();
  slotKeyLengths_.clear();
  if (!indexField_) return;
  slotKeyPrefixes_.reserve(slots_.capacity());
  slotKeyLengths_.reserve(slots_.capacity());
}

void RecordStore::SetKeyStart(uint32_t slot, std::string_view key) {
  if (slot >= slotKeyPrefixes_.size()) {
    slotKeyPrefixes_.resize(slot + 1);
    slotKeyLengths_.resize(slot + 1);
  }
  slotKeyPrefixes_[slot] = KeyPrefixOf(key);
  slotKeyLengths_[slot] = KeyLengthOf(key);
}

void RecordStore::RebuildKeyPrefixes() {
  ClearKeyStarts();
  if (!indexField_) return;
  for (uint32_t slot = 0; slot < slots_.size(); ++slot)
    SetKeyStart(slot, slotIds_[slot] == 0 ? std::string_view() : KeyOf(slots_[slot]));
}

uint32_t RecordStore::InsertRow(size_t position, std::string row, uint64_t id) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[slot] = std::move(row);
    slotIds_[slot] = id;
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back(std::move(row));
    slotIds_.push_back(id);
  }
  if (indexField_) SetKeyStart(slot, KeyOf(slots_[slot]));
  order_.Insert(position, slot);
  ++version_;
  return slot;
}

void RecordStore::EraseRow(size_t position) {
  const uint32_t slot = order_[position];
  order_.Erase(position);
  std::string().swap(slots_[slot]);
  slotIds_[slot] = 0;
  freeSlots_.push_back(slot);
  ++version_;
}

size_t RecordStore::MoveRow(size_t from, std::string row) {
  // Where the record goes among the others: the place found with it still at from is one further
  // on when from lies before it.
  size_t to = KeyBound(KeyOf(row), true);
  if (from < to) --to;
  const uint32_t slot = order_[from];
  // Either the records between the two places shift by one, or the record leaves and comes in
  // again, each moving the records on the nearer side; whichever moves fewer.
  const size_t n = order_.size();
  const auto nearer = [n](size_t at) { return std::min(at, n - at); };
  if (nearer(from) + nearer(to) < (from < to ? to - from : from - to)) {
    order_.Erase(from);
    order_.Insert(to, slot);
  } else {
    uint32_t* order = order_.begin();
    if (to < from)
      std::memmove(order + to + 1, order + to, (from - to) * sizeof(uint32_t));
    else if (to > from)
      std::memmove(order + from, order + from + 1, (to - from) * sizeof(uint32_t));
    order[to] = slot;
  }
  slots_[slot] = std::move(row);
  SetKeyStart(slot, KeyOf(slots_[slot]));
  ++version_;
  return to;
}

std::optional<size_t> RecordStore::RowOfSlot(uint32_t slot) const {
  if (slot >= slots_.size() || slotIds_[slot] == 0) return std::nullopt;
  if (indexField_) {
    // Records are in key order: the slot is among the run of records with its key.
    const std::string_view key = KeyOf(slots_[slot]);
    for (size_t row = KeyBound(key, false); row < order_.size() && KeyOf(RowAt(row)) == key; ++row)
      if (order_[row] == slot) return row;
  }
  const auto at = std::find(order_.begin(), order_.end(), slot);
  if (at == order_.end()) return std::nullopt;
  return static_cast<size_t>(at - order_.begin());
}

std::optional<size_t> RecordStore::RowOfId(uint64_t id, size_t hint) const {
  if (id == 0) return std::nullopt;
  if (hint < order_.size() && IdAt(hint) == id) return hint;
  const auto at = std::find(slotIds_.begin(), slotIds_.end(), id);
  if (at == slotIds_.end()) return std::nullopt;
  return RowOfSlot(static_cast<uint32_t>(at - slotIds_.begin()));
}

size_t RecordStore::KeyBound(std::string_view key, bool upper) const {
  // Prefixes order records the way their keys do (a longer key that starts alike never sorts
  // before), so equal prefixes are the only ones that need the whole keys compared.
  const uint64_t prefix = KeyPrefixOf(key);
  size_t lo = 0;
  size_t hi = order_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const uint64_t p = KeyPrefixAt(mid);
    bool before;  // whether the record at mid comes before the bound
    if (p != prefix) {
      before = p < prefix;
    } else {
      const std::string_view k = KeyOf(RowAt(mid));
      before = upper ? !(key < k) : k < key;
    }
    if (before)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// --- Fields ---

std::vector<std::string> RecordStore::FieldNames() const {
  std::vector<std::string> names;
  names.reserve(fields_.size());
  for (const FieldDef& f : fields_) names.push_back(f.name);
  return names;
}

std::optional<size_t> RecordStore::FindField(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (publicfunction::EqualsIgnoringAsciiCase(fields_[i].name, name)) return i;
  return std::nullopt;
}

size_t RecordStore::FieldIndex(std::string_view name) const {
  const std::optional<size_t> i = FindField(name);
  if (!i) throw Error("Field '" + std::string(name) + "' not found");
  return *i;
}

Field RecordStore::Fields(size_t index) {
  if (index >= fields_.size()) throw Error(Gb(u8"字段序号 ") + std::to_string(index) + Gb(u8" 超出范围"));
  return Field(*this, index);
}

Field RecordStore::FieldByName(std::string_view name) { return Field(*this, FieldIndex(name)); }

const std::string* RecordStore::CurrentRow() const {
  if (state_ == State::Edit || state_ == State::Insert) return &editRow_;
  if (state_ == State::Inactive || order_.empty()) return nullptr;
  return &RowAt(current_);
}

std::string RecordStore::FieldText(size_t field) const {
  const std::string* row = CurrentRow();
  if (!row || !Row::IsSet(*row, field)) return std::string();
  return ValueToText(fields_[field], Row::Value(*row, field));
}

bool RecordStore::FieldIsNull(size_t field) const {
  const std::string* row = CurrentRow();
  return !row || !Row::IsSet(*row, field);
}

void RecordStore::SetFieldValue(size_t field, std::optional<std::string> value) {
  CheckActive();
  if (state_ != State::Edit && state_ != State::Insert) throw Error(kNotEditing);
  if (value)
    editRow_ = Row::WithValue(editRow_, fields_.size(), field, std::string_view(*value));
  else
    editRow_ = Row::WithValue(editRow_, fields_.size(), field, std::nullopt);
  modified_ = true;
  NotifyRecordChanged();
}

std::string RecordStore::TextAt(size_t row, size_t field) const {
  const std::string& r = RowChecked(row);
  if (field >= fields_.size() || !Row::IsSet(r, field)) return std::string();
  return ValueToText(fields_[field], Row::Value(r, field));
}

void RecordStore::AppendTextAt(size_t row, size_t field, std::string& out) const {
  const std::string& r = RowChecked(row);
  if (field >= fields_.size() || !Row::IsSet(r, field)) return;
  if (IsTextType(fields_[field].type))
    out += Row::Value(r, field);
  else
    out += ValueToText(fields_[field], Row::Value(r, field));
}

std::string_view RecordStore::ValueBytesAt(size_t row) const { return Row::Values(RowChecked(row)); }

std::optional<CalendarDay> RecordStore::CalendarDayAt(size_t row, size_t field) const {
  const std::string& r = RowChecked(row);
  if (field >= fields_.size() || !Row::IsSet(r, field)) return std::nullopt;
  return CalendarDayOf(fields_[field], Row::Value(r, field));
}

bool RecordStore::IsSetAt(size_t row, size_t field) const {
  return field < fields_.size() && Row::IsSet(RowChecked(row), field);
}

// --- Order ---

std::string_view RecordStore::KeyOf(const std::string& row) const { return Row::Value(row, *indexField_); }

int RecordStore::CompareKeys(const std::string& a, const std::string& b) const {
  return KeyOf(a).compare(KeyOf(b));  // bytes as unsigned values; unset sorts as empty text
}

size_t RecordStore::InsertPosition(const std::string& row) const {
  return indexField_ ? KeyBound(KeyOf(row), true) : order_.size();
}

// --- Cursor ---

void RecordStore::CheckActive() const {
  if (state_ == State::Inactive) throw Error(kClosedDataSet);
}

void RecordStore::MoveTo(size_t position) {
  bof_ = eof_ = false;
  if (position == current_) return;
  current_ = position;
  NotifyScrolled();
}

void RecordStore::First() {
  CheckActive();
  CheckBrowseMode();
  if (!order_.empty()) MoveTo(0);
  bof_ = true;
  eof_ = order_.empty();
}

void RecordStore::Last() {
  CheckActive();
  CheckBrowseMode();
  if (!order_.empty()) MoveTo(order_.size() - 1);
  eof_ = true;
  bof_ = order_.empty();
}

void RecordStore::Next() {
  CheckActive();
  CheckBrowseMode();
  if (order_.empty() || current_ + 1 >= order_.size()) {
    eof_ = true;
    return;
  }
  MoveTo(current_ + 1);
}

void RecordStore::Prior() {
  CheckActive();
  CheckBrowseMode();
  if (order_.empty() || current_ == 0) {
    bof_ = true;
    return;
  }
  MoveTo(current_ - 1);
}

int RecordStore::RecNo() const {
  if (state_ == State::Inactive) return 0;
  if (state_ == State::Insert) return static_cast<int>(order_.size()) + 1;
  return order_.empty() ? 0 : static_cast<int>(current_) + 1;
}

void RecordStore::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowseMode();
  if (order_.empty()) return;
  const int clamped = std::clamp(recNo, 1, static_cast<int>(order_.size()));
  MoveTo(static_cast<size_t>(clamped - 1));
}

RecordStore::Bookmark RecordStore::GetBookmark() const {
  if (state_ == State::Inactive || state_ == State::Insert || order_.empty()) return {};
  return {IdAt(current_), current_};
}

bool RecordStore::BookmarkValid(const Bookmark& bookmark) const {
  return RowOfId(bookmark.id, bookmark.position).has_value();
}

void RecordStore::GotoBookmark(const Bookmark& bookmark) {
  CheckActive();
  CheckBrowseMode();
  const auto row = RowOfId(bookmark.id, bookmark.position);
  if (!row) throw Error(kRecordNotFound);
  MoveTo(*row);
}

RecordStore::FieldList RecordStore::LocateFields(std::string_view fieldList, size_t valueCount) const {
  CheckActive();
  // Locate runs for every relocation after a scan and every name of a printed or drawn list, so
  // resolving the field list allocates nothing.
  FieldList list;
  size_t start = 0;
  while (start <= fieldList.size()) {
    size_t end = fieldList.find(';', start);
    if (end == std::string_view::npos) end = fieldList.size();
    std::string_view name = fieldList.substr(start, end - start);
    while (!name.empty() && static_cast<unsigned char>(name.front()) <= 0x20) name.remove_prefix(1);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 0x20) name.remove_suffix(1);
    if (list.count == std::size(list.fields)) throw Error(Gb(u8"查找的字段过多"));
    list.fields[list.count++] = FieldIndex(name);
    start = end + 1;
  }
  if (valueCount != list.count) throw Error(Gb(u8"查找的字段数与值的个数不一致"));
  return list;
}

std::optional<size_t> RecordStore::FindRow(const FieldList& list, const std::vector<std::string>& values) const {
  auto matches = [&](size_t row) {
    const std::string& r = RowAt(row);
    for (size_t k = 0; k < list.count; ++k) {
      const size_t f = list.fields[k];
      if (IsTextType(fields_[f].type)) {
        if (Row::Value(r, f) != values[k]) return false;  // unset reads as empty text
      } else if (TextAt(row, f) != values[k]) {
        return false;
      }
    }
    return true;
  };

  if (indexField_ && list.fields[0] == *indexField_) {
    // The records are in key order: only the run of equal keys can match, and it starts at the
    // first key not less than the value.
    const std::string_view key = values[0];
    for (size_t row = KeyBound(key, false); row < order_.size() && KeyOf(RowAt(row)) == key; ++row)
      if (matches(row)) return row;
    return std::nullopt;
  }
  for (size_t row = 0; row < order_.size(); ++row)
    if (matches(row)) return row;
  return std::nullopt;
}

bool RecordStore::Locate(std::string_view fieldList, const std::vector<std::string>& values) {
  const FieldList list = LocateFields(fieldList, values.size());
  CheckBrowseMode();
  const auto row = FindRow(list, values);
  if (row) MoveTo(*row);
  return row.has_value();
}

std::optional<size_t> RecordStore::FindRecord(std::string_view fieldList, const std::vector<std::string>& values) const {
  return FindRow(LocateFields(fieldList, values.size()), values);
}

// --- Editing ---

void RecordStore::SetState(State state) {
  if (state_ == state) return;
  state_ = state;
  NotifyStateChanged();
}

void RecordStore::CheckBrowseMode() {
  if (state_ != State::Edit && state_ != State::Insert) return;
  NotifyHandIn();
  if (state_ != State::Edit && state_ != State::Insert) return;  // a control posted already
  if (modified_)
    PostOpenRecord();
  else
    Cancel();
}

void RecordStore::Append() {
  CheckActive();
  CheckBrowseMode();
  editRow_ = Row::Empty(fields_.size());
  modified_ = false;
  SetState(State::Insert);
  NotifyDataSetChanged();
}

void RecordStore::Edit() {
  CheckActive();
  if (state_ == State::Edit || state_ == State::Insert) return;
  if (order_.empty()) {
    Append();
    return;
  }
  editRow_ = RowAt(current_);
  modified_ = false;
  SetState(State::Edit);
}

void RecordStore::Post() {
  CheckActive();
  if (state_ != State::Edit && state_ != State::Insert) throw Error(kNotEditing);
  NotifyHandIn();
  if (state_ != State::Edit && state_ != State::Insert) return;  // a control posted already
  PostOpenRecord();
}

void RecordStore::PostOpenRecord() {
  if (state_ == State::Insert) {
    const size_t position = InsertPosition(editRow_);
    if (changeSink_) TellChange(nextId_, std::nullopt, editRow_);
    InsertRow(position, std::move(editRow_), nextId_++);
    current_ = position;
  } else {
    if (changeSink_ && editRow_ != RowAt(current_)) TellChange(IdAt(current_), RowAt(current_), editRow_);
    if (indexField_ && KeyOf(editRow_) != KeyOf(RowAt(current_))) {
      // The key changed: the record moves to its new place and stays current.
      current_ = MoveRow(current_, std::move(editRow_));
    } else {
      slots_[order_[current_]] = std::move(editRow_);
      ++version_;
    }
  }
  NotePosted(order_[current_]);
  editRow_.clear();
  modified_ = false;
  unsaved_ = true;
  bof_ = eof_ = false;
  SetState(State::Browse);
  NotifyDataSetChanged();
}

void RecordStore::Cancel() {
  if (state_ != State::Edit && state_ != State::Insert) return;
  editRow_.clear();
  modified_ = false;
  SetState(State::Browse);
  NotifyDataSetChanged();
}

void RecordStore::Delete() {
  CheckActive();
  if (state_ == State::Insert) {
    Cancel();
    return;
  }
  if (order_.empty()) throw Error(kEmptyDataSet);
  editRow_.clear();
  modified_ = false;
  if (changeSink_) TellChange(IdAt(current_), RowAt(current_), std::nullopt);
  EraseRow(current_);
  if (current_ >= order_.size() && current_ > 0) current_ = order_.size() - 1;
  bof_ = eof_ = order_.empty();
  unsaved_ = true;
  SetState(State::Browse);
  NotifyDataSetChanged();
}

size_t RecordStore::DeleteRecordsWhere(const std::function<bool(size_t row)>& doomed) {
  CheckActive();
  CheckBrowseMode();
  const size_t n = order_.size();
  std::vector<bool> remove(n);
  size_t deleted = 0;
  for (size_t row = 0; row < n; ++row) {
    remove[row] = doomed(row);
    if (remove[row]) ++deleted;
  }
  if (deleted > 0) {
    std::vector<std::string> rows;
    std::vector<uint64_t> ids;
    rows.reserve(slots_.capacity());
    ids.reserve(slots_.capacity());
    for (size_t row = 0; row < n; ++row) {
      if (remove[row]) {
        if (changeSink_) TellChange(IdAt(row), std::move(slots_[order_[row]]), std::nullopt);
        continue;
      }
      rows.push_back(std::move(slots_[order_[row]]));
      ids.push_back(IdAt(row));
    }
    TakeRowsInOrder(std::move(rows), std::move(ids));
    unsaved_ = true;
  }
  current_ = order_.empty() ? 0 : order_.size() - 1;
  bof_ = order_.empty();
  eof_ = true;
  NotifyDataSetChanged();
  return deleted;
}

void RecordStore::AppendRecordFromTexts(const std::vector<std::string>& texts) {
  CheckActive();
  CheckBrowseMode();
  if (texts.size() != fields_.size()) throw Error(Gb(u8"字段数与值的个数不一致"));
  Row::Builder builder(fields_.size());
  for (size_t f = 0; f < fields_.size(); ++f) {
    const std::optional<std::string> value = TextToValue(fields_[f], texts[f]);
    if (value)
      builder.Add(*value);
    else
      builder.AddUnset();
  }
  std::string row = builder.Take();
  const size_t position = InsertPosition(row);
  if (changeSink_) TellChange(nextId_, std::nullopt, row);
  const uint32_t slot = InsertRow(position, std::move(row), nextId_++);
  current_ = position;
  NotePosted(slot);
  bof_ = eof_ = false;
  unsaved_ = true;
  NotifyDataSetChanged();
}

bool RecordStore::TripValuesThroughText() {
  CheckActive();
  CheckBrowseMode();
  // Text fields within their size, and memos, come back as they are: only their length is looked
  // at. Everything the trip changes is collected first and applied after the last record, so that
  // a value that cannot make the trip leaves every record as it was.
  const size_t fieldCount = fields_.size();
  std::vector<size_t> textLimit(fieldCount, 0);  // 0: not a text field, ask TripThroughText
  for (size_t f = 0; f < fieldCount; ++f) {
    const FieldDef& def = fields_[f];
    if (def.type == FieldType::String) {
      size_t limit = static_cast<size_t>(def.MaxVaryingLength());
      if (def.size > 0 && static_cast<size_t>(def.size) < limit) limit = static_cast<size_t>(def.size);
      textLimit[f] = limit;
    } else if (def.type == FieldType::Memo || def.type == FieldType::Blob) {
      textLimit[f] = static_cast<size_t>(def.MaxVaryingLength());
    }
  }
  // A value that keeps its length (a date-time) is overwritten where it lies; a record with a
  // value that changes its length or becomes unset is built anew.
  struct Patch {
    size_t row;
    uint32_t at;
    uint32_t size;
    char bytes[8];
  };
  struct Change {
    size_t field;
    TextTrip trip;
    std::string value;
  };
  // What one part of the records needs: the patches, the records built anew, and whether the
  // trip would change a key there.
  struct PartTrip {
    std::vector<Patch> patches;
    std::vector<std::pair<size_t, std::string>> rebuilt;
    bool keyChanges = false;
  };
  // At a large store the records are looked at in parts side by side; nothing changes before
  // every part has ended.
  std::vector<PartTrip> parts = publicfunction::InParts<PartTrip>(
      order_.size(), [&](size_t begin, size_t end, std::vector<PartTrip>& out) {
        PartTrip& part = out.emplace_back();
        std::vector<Change> changes;
        std::string changed;
        for (size_t row = begin; row < end; ++row) {
          const std::string& r = RowAt(row);
          changes.clear();
          for (size_t f = 0; f < fieldCount; ++f) {
            if (!Row::IsSet(r, f)) continue;
            const std::string_view v = Row::Value(r, f);
            if (textLimit[f] != 0 && !v.empty() && v.size() <= textLimit[f]) continue;
            const TextTrip trip = TripThroughText(fields_[f], v, changed);
            if (trip == TextTrip::Unchanged) continue;
            if (indexField_ && f == *indexField_ && (trip == TextTrip::Changed ? changed : std::string()) != v) {
              part.keyChanges = true;
              return;
            }
            changes.push_back({f, trip, trip == TextTrip::Changed ? changed : std::string()});
          }
          if (changes.empty()) continue;
          bool inPlace = true;
          for (const Change& c : changes)
            inPlace = inPlace && c.trip == TextTrip::Changed && c.value.size() == Row::Value(r, c.field).size() &&
                      c.value.size() <= sizeof(Patch::bytes);
          if (inPlace) {
            for (const Change& c : changes) {
              Patch p{row, static_cast<uint32_t>(Row::Value(r, c.field).data() - r.data()),
                      static_cast<uint32_t>(c.value.size()), {}};
              std::memcpy(p.bytes, c.value.data(), c.value.size());
              part.patches.push_back(p);
            }
            continue;
          }
          Row::Builder builder(fieldCount);
          size_t next = 0;
          for (size_t f = 0; f < fieldCount; ++f) {
            if (next < changes.size() && changes[next].field == f) {
              if (changes[next].trip == TextTrip::Unset)
                builder.AddUnset();
              else
                builder.Add(changes[next].value);
              ++next;
            } else if (Row::IsSet(r, f)) {
              builder.Add(Row::Value(r, f));
            } else {
              builder.AddUnset();
            }
          }
          part.rebuilt.emplace_back(row, builder.Take());
        }
      });
  bool anyChange = false;
  for (const PartTrip& part : parts) {
    if (part.keyChanges) return false;
    anyChange = anyChange || !part.patches.empty() || !part.rebuilt.empty();
  }
  for (PartTrip& part : parts) {
    for (const Patch& p : part.patches) std::memcpy(slots_[order_[p.row]].data() + p.at, p.bytes, p.size);
    for (auto& [row, r] : part.rebuilt) slots_[order_[row]] = std::move(r);
  }
  ++version_;
  if (anyChange) {
    LookAtAllAgain();
    unsaved_ = true;
    NotifyDataSetChanged();
  }
  return true;
}

void RecordStore::RestoreRecords(const std::vector<std::pair<uint64_t, std::optional<std::string>>>& contents) {
  CheckActive();
  CheckBrowseMode();  // what the user was typing is a change of its own, told as any post is
  if (contents.empty()) return;
  const uint64_t currentId = order_.empty() ? 0 : IdAt(current_);
  // A record brought back keeps its identity; new records must never be given it again.
  for (const auto& [id, content] : contents) nextId_ = std::max(nextId_, id + 1);
  // A few records are put back where they belong one by one, as posts and deletions are; many
  // (an import taken back) in one pass over the records, which costs the same for any number.
  constexpr size_t kOneByOne = 16;
  if (contents.size() <= kOneByOne)
    RestoreOneByOne(contents);
  else
    RestoreInOnePass(contents);
  const std::optional<size_t> row = RowOfId(currentId, std::min(current_, order_.size()));
  current_ = row ? *row : order_.empty() ? 0 : std::min(current_, order_.size() - 1);
  bof_ = eof_ = order_.empty();
  unsaved_ = true;
  NotifyDataSetChanged();
}

void RecordStore::RestoreOneByOne(const std::vector<std::pair<uint64_t, std::optional<std::string>>>& contents) {
  for (const auto& [id, content] : contents) {
    const std::optional<size_t> row = RowOfId(id, std::min(current_, order_.size()));
    if (!content) {
      if (row) EraseRow(*row);
      continue;
    }
    if (!row) {
      NotePosted(InsertRow(InsertPosition(*content), *content, id));
      continue;
    }
    const uint32_t slot = order_[*row];
    if (indexField_ && KeyOf(*content) != KeyOf(RowAt(*row))) {
      MoveRow(*row, *content);
    } else {
      slots_[slot] = *content;
      ++version_;
    }
    NotePosted(slot);
  }
}

void RecordStore::RestoreInOnePass(const std::vector<std::pair<uint64_t, std::optional<std::string>>>& contents) {
  // The last content named for a record is the one it gets.
  std::unordered_map<uint64_t, const std::optional<std::string>*> wanted;
  wanted.reserve(contents.size());
  for (const auto& [id, content] : contents) wanted[id] = &content;
  const size_t n = order_.size();
  std::vector<std::string> rows;
  std::vector<uint64_t> ids;
  rows.reserve(n + wanted.size());
  ids.reserve(rows.capacity());
  // Records that come back, or whose key changes, join the others in key order afterwards.
  std::vector<std::pair<std::string, uint64_t>> joining;
  for (size_t row = 0; row < n; ++row) {
    const uint64_t id = IdAt(row);
    const auto it = wanted.find(id);
    if (it == wanted.end()) {
      rows.push_back(std::move(slots_[order_[row]]));
      ids.push_back(id);
      continue;
    }
    const std::optional<std::string>& content = *it->second;
    wanted.erase(it);
    if (!content) continue;
    if (indexField_ && KeyOf(*content) != KeyOf(RowAt(row))) {
      joining.emplace_back(*content, id);
    } else {
      rows.push_back(*content);
      ids.push_back(id);
    }
  }
  // In the order they were named, so that records with equal keys come back in a fixed order.
  for (const auto& [id, content] : contents) {
    const auto it = wanted.find(id);
    if (it == wanted.end() || it->second != &content) continue;
    if (content) joining.emplace_back(*content, id);
    wanted.erase(it);
  }
  if (indexField_)
    std::stable_sort(joining.begin(), joining.end(),
                     [&](const auto& a, const auto& b) { return KeyOf(a.first) < KeyOf(b.first); });
  std::vector<std::string> merged;
  std::vector<uint64_t> mergedIds;
  merged.reserve(rows.size() + joining.size());
  mergedIds.reserve(merged.capacity());
  size_t i = 0;
  for (auto& [row, id] : joining) {
    // Records already there with an equal key stay in front, as for one insertion at a time.
    while (i < rows.size() && (!indexField_ || !(KeyOf(row) < KeyOf(rows[i])))) {
      merged.push_back(std::move(rows[i]));
      mergedIds.push_back(ids[i]);
      ++i;
    }
    merged.push_back(std::move(row));
    mergedIds.push_back(id);
  }
  for (; i < rows.size(); ++i) {
    merged.push_back(std::move(rows[i]));
    mergedIds.push_back(ids[i]);
  }
  TakeRowsInOrder(std::move(merged), std::move(mergedIds));
  LookAtAllAgain();
}

std::string RecordStore::TextOfContent(const std::string& content, size_t field) const {
  if (field >= fields_.size() || !Row::IsSet(content, field)) return std::string();
  return ValueToText(fields_[field], Row::Value(content, field));
}

void RecordStore::InsertRecordsFrom(const RecordStore& source) {
  CheckActive();
  CheckBrowseMode();
  if (source.fields_.size() != fields_.size()) throw Error(Gb(u8"两个数据集的字段不同"));
  if (source.order_.empty()) return;
  std::vector<std::string> rows;
  rows.reserve(source.order_.size());
  for (size_t row = 0; row < source.order_.size(); ++row) rows.push_back(source.RowAt(row));
  InsertRows(std::move(rows));
}

void RecordStore::TakeRecordsFrom(RecordStore& source) {
  CheckActive();
  CheckBrowseMode();
  source.CheckActive();
  source.CheckBrowseMode();
  if (source.fields_.size() != fields_.size()) throw Error(Gb(u8"两个数据集的字段不同"));
  if (source.order_.empty()) return;
  std::vector<std::string> rows;
  rows.reserve(source.order_.size());
  for (size_t row = 0; row < source.order_.size(); ++row) rows.push_back(std::move(source.slots_[source.order_[row]]));
  // Emptied before the rows join this store, so that what source keeps beside them goes first.
  source.EmptyDataSet();
  InsertRows(std::move(rows));
}

void RecordStore::InsertRows(std::vector<std::string> incoming) {
  const uint64_t currentId = order_.empty() ? 0 : IdAt(current_);
  std::vector<std::pair<std::string, uint64_t>> added;
  added.reserve(incoming.size());
  for (std::string& row : incoming) {
    added.emplace_back(std::move(row), nextId_++);
    if (changeSink_) TellChange(added.back().second, std::nullopt, added.back().first);
  }
  std::vector<std::string>().swap(incoming);
  if (indexField_)
    std::stable_sort(added.begin(), added.end(),
                     [&](const auto& a, const auto& b) { return KeyOf(a.first) < KeyOf(b.first); });
  const size_t n = order_.size();
  std::vector<std::string> rows;
  std::vector<uint64_t> ids;
  rows.reserve(n + added.size());
  ids.reserve(rows.capacity());
  size_t i = 0;
  const auto takeExisting = [&] {
    rows.push_back(std::move(slots_[order_[i]]));
    ids.push_back(IdAt(i));
    ++i;
  };
  for (auto& [row, id] : added) {
    // Existing records with an equal key stay in front, as they would for one insertion at a time.
    while (i < n && (!indexField_ || !(KeyOf(row) < KeyOf(RowAt(i))))) takeExisting();
    rows.push_back(std::move(row));
    ids.push_back(id);
  }
  while (i < n) takeExisting();
  TakeRowsInOrder(std::move(rows), std::move(ids));
  LookAtAllAgain();
  if (currentId != 0)
    current_ = static_cast<size_t>(std::find(slotIds_.begin(), slotIds_.end(), currentId) - slotIds_.begin());
  else
    current_ = 0;
  bof_ = eof_ = false;
  unsaved_ = true;
  NotifyDataSetChanged();
}

// --- Controls ---

void RecordStore::DisableControls() { ++disableCount_; }

void RecordStore::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0) NotifyDataSetChanged();
}

void RecordStore::AddObserver(RecordStoreObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void RecordStore::RemoveObserver(RecordStoreObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Observers may register or leave while being told; iterate over a copy.
#define RIVAVARU_NOTIFY(call)                                         \
  do {                                                                \
    const std::vector<RecordStoreObserver*> observers = observers_;   \
    for (RecordStoreObserver* o : observers) o->call();               \
  } while (false)

void RecordStore::NotifyDataSetChanged() {
  if (disableCount_ == 0) RIVAVARU_NOTIFY(DataSetChanged);
}
void RecordStore::NotifyRecordChanged() {
  if (disableCount_ == 0) RIVAVARU_NOTIFY(RecordChanged);
}
void RecordStore::NotifyScrolled() {
  if (disableCount_ == 0) RIVAVARU_NOTIFY(Scrolled);
}
void RecordStore::NotifyStateChanged() {
  if (disableCount_ == 0) RIVAVARU_NOTIFY(StateChanged);
}
void RecordStore::NotifyHandIn() { RIVAVARU_NOTIFY(HandInPendingText); }

#undef RIVAVARU_NOTIFY

}  // namespace data

namespace data {

void RecordStore::NotePosted(uint32_t slot) {
  if (lookAtAll_) return;
  // Beyond a few, finding them again costs about what looking at every record does.
  constexpr size_t kKeptTrackOf = 64;
  if (postedIds_.size() >= kKeptTrackOf) {
    LookAtAllAgain();
    return;
  }
  postedIds_.push_back({slotIds_[slot], slot});
}

void RecordStore::LookAtAllAgain() {
  lookAtAll_ = true;
  postedIds_.clear();
}

std::optional<std::vector<size_t>> RecordStore::RowsPostedSinceLookedAt() const {
  if (lookAtAll_) return std::nullopt;
  std::vector<size_t> rows;
  for (const auto& [id, slot] : postedIds_) {
    // Mostly the record is still in its slot; laying the slots out again moves it, and then it is
    // looked for (a deleted record is found nowhere).
    const bool inSlot = slot < slotIds_.size() && slotIds_[slot] == id;
    if (const auto row = inSlot ? RowOfSlot(slot) : RowOfId(id, order_.size())) rows.push_back(*row);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void RecordStore::MarkAllLookedAt() {
  lookAtAll_ = false;
  postedIds_.clear();
}

}  // namespace data
