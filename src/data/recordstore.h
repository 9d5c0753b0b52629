#pragma once
// The record store: an in-memory table with a current-record cursor, the way the program has
// always used its dataset engine. Records are kept in the order of the index field (by bytes,
// records with equal keys in the order they were stored) or, without an index, in file order.
//
// States: Inactive (no structure), Browse, Edit (the current record is open for change) and
// Insert (a new record is open; it is not among the records until posted). Every navigation
// first asks the controls to hand in pending text, then posts the open record when it was
// modified and cancels it otherwise, so an untouched new record disappears.
//
// Errors are platform::Error; after one the store keeps its last good state.
//
// Notifications: data-aware controls implement RecordStoreObserver and register with
// AddObserver. While the controls are disabled (DisableControls) the display notifications are
// held back and one DataSetChanged follows the last EnableControls. HandInPendingText is always
// delivered, also while disabled, so that typed text is never lost by a scan.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datapacket.h"
#include "fieldtext.h"
#include "roworder.h"

namespace data {

class RecordStoreObserver {
 public:
  virtual ~RecordStoreObserver() = default;
  // Records or structure changed wholesale (load, empty, post, delete, cancel of an insertion,
  // end of a suspension): redraw everything.
  virtual void DataSetChanged() {}
  // A field of the current record (or of the open record) got a new value.
  virtual void RecordChanged() {}
  // Another record became current; the records themselves did not change.
  virtual void Scrolled() {}
  // The state (browse, edit, insert, inactive) changed.
  virtual void StateChanged() {}
  // A post is about to happen: controls holding typed text assign it to their field now.
  virtual void HandInPendingText() {}
};

// A change to one posted record as the store made it: the record's identity and its content
// before and after, in the store's own form of a record (nothing: the record did not exist, or
// exists no more). Putting a content back gives every value back exactly, unset ones included.
struct RecordChange {
  uint64_t id = 0;
  std::optional<std::string> before;
  std::optional<std::string> after;
};

// Told of every change to the posted records while it is set on a store (see SetChangeSink):
// posts, deletions, and records added or deleted in bulk. Loading, emptying and the close's trip
// of the values through their text are not told: they make records anew.
class RecordChangeSink {
 public:
  virtual ~RecordChangeSink() = default;
  virtual void RecordChanged(RecordChange change) = 0;
};

class RecordStore;

// A field of the store's current (or open) record, addressed by its position.
class Field {
 public:
  Field(RecordStore& store, size_t index) : store_(&store), index_(index) {}
  const std::string& FieldName() const;
  FieldType DataType() const;
  int Size() const;  // string size in bytes; 0 for other types
  bool IsNull() const;
  std::string AsString() const;  // "" when unset or when the store has no current record
  // Converts and stores the text (see fieldtext.h); the store must be editing or inserting.
  void SetAsString(std::string_view text);
  void Clear();
  size_t Index() const { return index_; }

 private:
  RecordStore* store_;
  size_t index_;
};

class RecordStore {
 public:
  enum class State { Inactive, Browse, Edit, Insert };

  struct Bookmark {
    uint64_t id = 0;      // the record's identity; 0 for no record
    size_t position = 0;  // where it was, tried first
  };

  RecordStore() = default;
  // Writes unsaved changes to FileName, as Close does; an error there cannot be reported from a
  // destructor, so owners that care call Close first.
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // --- Structure and files ---
  // Opens the store with these fields and no records.
  void CreateDataSet(std::vector<FieldDef> fields);
  // Closes the store (see Close), then takes structure and records from the file.
  void LoadFromFile(const std::string& path);
  // Posts an open record, then writes every record; atomically, see platform::WriteFileAtomic.
  void SaveToFile(const std::string& path);
  // The packet the store would write.
  std::string SaveToBytes();
  // Closes the store and takes structure and records from packet bytes; sourceName names them
  // in error messages.
  void LoadFromBytes(std::string_view bytes, const std::string& sourceName);
  // The same with a packet already read (see DecodePacketFile).
  void LoadPacket(Packet packet);
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& path) { fileName_ = path; }
  // Posts an open record when modified; then, when the store holds changes not yet written,
  // writes it to FileName (if one is set); then closes. A failed write throws and leaves the
  // store open with its records.
  void Close();
  // For a process about to end: when nothing is left to write (no changes, no open record) the
  // store closes and its records are left to the end of the process, which takes their memory
  // back at once; freeing a million records one by one takes a tenth of a second. Otherwise
  // nothing happens here, and the store closes later as it always does.
  void CloseLeavingRecordsToProcessEnd();
  bool Active() const { return state_ != State::Inactive; }
  State GetState() const { return state_; }
  bool Modified() const { return modified_; }
  bool HasUnsavedChanges() const { return unsaved_; }
  void EmptyDataSet();

  // The field whose order the records follow; "" for file order. Re-sorts the records.
  void SetIndexFieldNames(const std::string& fieldName);
  const std::string& IndexFieldNames() const { return indexFieldName_; }

  // --- Fields ---
  size_t FieldCount() const { return fields_.size(); }
  const std::vector<FieldDef>& FieldDefs() const { return fields_; }
  const std::string& FieldName(size_t index) const { return fields_.at(index).name; }
  std::vector<std::string> FieldNames() const;
  Field Fields(size_t index);
  // Field names match ignoring ASCII case, as the engine did. Unknown: "Field '%s' not found".
  Field FieldByName(std::string_view name);
  std::optional<size_t> FindField(std::string_view name) const;

  // --- Cursor ---
  void First();
  void Last();
  void Next();   // stays on the last record
  void Prior();  // stays on the first record
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  // Posted records; an open new record is not counted until it is posted.
  int RecordCount() const { return static_cast<int>(order_.size()); }
  // 1-based position of the current record; 0 on an empty store; while inserting, the
  // position after the last record.
  int RecNo() const;
  // Moves to the record at that position; positions before the first or after the last go to
  // the first or the last record.
  void SetRecNo(int recNo);
  Bookmark GetBookmark() const;
  // Throws platform::Error when the record is gone.
  void GotoBookmark(const Bookmark& bookmark);
  bool BookmarkValid(const Bookmark& bookmark) const;
  // fields: names separated by ';'; values: one per field. Whole-value, case-sensitive
  // equality of the text forms, an unset value equal to empty text. The first match in record
  // order becomes current and the result is true; otherwise the cursor stays.
  bool Locate(std::string_view fields, const std::vector<std::string>& values);
  // The row Locate would move to, found without moving the cursor or posting anything.
  std::optional<size_t> FindRecord(std::string_view fields, const std::vector<std::string>& values) const;

  // The text of a field of a posted record (0-based row), without moving the cursor.
  std::string TextAt(size_t row, size_t field) const;
  bool IsSetAt(size_t row, size_t field) const;
  // Appends that text to out; a scan that builds text from many fields avoids a copy per value.
  void AppendTextAt(size_t row, size_t field, std::string& out) const;
  // Text fields (strings, memos, blobs) hold their text as it is shown; TextViewAt reads it in
  // place, without a copy ("" when unset). Only for fields where IsTextField holds.
  bool IsTextField(size_t field) const { return field < fields_.size() && IsTextType(fields_[field].type); }
  std::string_view TextViewAt(size_t row, size_t field) const {
    const std::string& r = RowChecked(row);
    return IsTextField(field) && Row::IsSet(r, field) ? Row::Value(r, field) : std::string_view();
  }
  // The bytes of all the record's values back to back, as held: every text field's text lies
  // inside them, so bytes found nowhere in them are in none of its text fields. The other fields'
  // bytes are not their text.
  std::string_view ValueBytesAt(size_t row) const;
  // The index field's number, when the store has one.
  std::optional<size_t> IndexField() const { return indexField_; }
  // A record's value of the index field when it is at most eight bytes, read from the array the
  // order is kept on rather than from the record (written into buffer; the view points there):
  // a scan of a million names then reads a few megabytes instead of every record. Nothing for a
  // longer value, or without an index field.
  std::optional<std::string_view> ShortKeyAt(size_t row, std::array<char, 8>& buffer) const {
    if (!indexField_ || row >= order_.size()) return std::nullopt;
    const uint32_t slot = order_[row];
    if (slot >= slotKeyLengths_.size() || slotKeyLengths_[slot] > 8) return std::nullopt;
    uint64_t prefix = slotKeyPrefixes_[slot];
    for (size_t i = 8; i-- > 0; prefix >>= 8) buffer[i] = static_cast<char>(prefix & 0xFF);
    return std::string_view(buffer.data(), slotKeyLengths_[slot]);
  }
  // The calendar day of a date or date-time field (see CalendarDayOf), without building its text;
  // nothing when unset or when the field holds no day.
  std::optional<CalendarDay> CalendarDayAt(size_t row, size_t field) const;

  // --- Editing ---
  void Append();
  void Edit();  // on an empty store it starts a new record
  void Post();
  void Cancel();
  void Delete();
  // Deletes every posted record for which doomed(row) holds, in one pass (an open record is
  // posted or cancelled first). The cursor ends on the last record, where a scan that deleted as
  // it went would have left it. Returns how many were deleted.
  size_t DeleteRecordsWhere(const std::function<bool(size_t row)>& doomed);
  // Adds every posted record of source, which must have the same fields, as if each had been
  // appended and posted in source's order: in key order, after the records already there with
  // the same key. One pass, however many there are. The current record stays current.
  void InsertRecordsFrom(const RecordStore& source);
  // The same, the records moved out of source, which is left empty: they are never held twice,
  // which for an import of a few hundred thousand people is most of what it needs.
  void TakeRecordsFrom(RecordStore& source);
  // Gives every value what a trip through its text form makes of it (see TripThroughText), as
  // copying the records field by field as text would, but changes only the values the trip
  // changes (a date-time loses its fraction of a second); an open record is posted first. Returns
  // false and changes nothing when the trip would change a record's key, and with it perhaps the
  // order: the caller then copies the records one by one. Throws platform::Error and changes
  // nothing when a value's text does not read back.
  bool TripValuesThroughText();
  // Counts the records as written to the store's file, as a store just loaded from its file does.
  void MarkSaved() { unsaved_ = false; }

  // --- Changes told and taken back ---
  void SetChangeSink(RecordChangeSink* sink) { changeSink_ = sink; }
  // Grows by one whenever the store takes records anew (loading, emptying, closing): identities
  // told before then name records that exist no more.
  uint64_t Generation() const { return generation_; }
  // The identity of the current posted record; 0 when there is none (or a new one is open).
  uint64_t CurrentId() const { return GetBookmark().id; }
  // Gives each record named the content beside it (see RecordChange): nothing deletes it, a
  // content replaces it, or brings it back with the same identity when it is gone. An open
  // record is posted or cancelled first; nothing of it is told to the change sink. A record
  // brought back takes its place in key order, after those with the same key. The current
  // record stays current where it still exists.
  void RestoreRecords(const std::vector<std::pair<uint64_t, std::optional<std::string>>>& contents);
  // The text of a field of a record's content, as AsString would read it.
  std::string TextOfContent(const std::string& content, size_t field) const;
  // Appends and posts a record whose fields take these texts, in field order, converted and cut
  // as assigning each with SetAsString would. Used by copies that move every field as text.
  void AppendRecordFromTexts(const std::vector<std::string>& texts);

  // For work that needs to look only at what changed since it last looked at every record (the
  // purge of empty records): the rows, in record order, of the records posted since
  // MarkAllLookedAt, or nothing when every record has to be looked at (the store was loaded,
  // filled in bulk, had values rewritten, or more records were posted than are worth tracking).
  std::optional<std::vector<size_t>> RowsPostedSinceLookedAt() const;
  void MarkAllLookedAt();
  // Changes whenever a record's content, the number of records or their order changes: what
  // was read from the records before is stale when it differs.
  uint64_t Version() const { return version_; }

  // --- Controls ---
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  void AddObserver(RecordStoreObserver* observer);
  void RemoveObserver(RecordStoreObserver* observer);

  // Asks the controls for pending text, then posts when modified and cancels otherwise.
  void CheckBrowseMode();

 private:
  friend class Field;

  void CheckActive() const;
  struct FieldList {
    size_t fields[8] = {};
    size_t count = 0;
  };
  FieldList LocateFields(std::string_view fieldList, size_t valueCount) const;
  std::optional<size_t> FindRow(const FieldList& list, const std::vector<std::string>& values) const;
  size_t FieldIndex(std::string_view name) const;
  const std::string* CurrentRow() const;
  // The record at a row; RowChecked throws std::out_of_range for a row that does not exist.
  const std::string& RowAt(size_t row) const { return slots_[order_[row]]; }
  // Adds the rows as if each had been appended and posted in their order (InsertRecordsFrom).
  void InsertRows(std::vector<std::string> incoming);
  const std::string& RowChecked(size_t row) const { return slots_[order_.at(row)]; }
  uint64_t IdAt(size_t row) const { return slotIds_[order_[row]]; }
  uint64_t KeyPrefixAt(size_t row) const { return slotKeyPrefixes_[order_[row]]; }
  // Where a record is now: its row, or nothing when it is gone. hint is tried first.
  std::optional<size_t> RowOfId(uint64_t id, size_t hint) const;
  std::optional<size_t> RowOfSlot(uint32_t slot) const;
  // Lays the records out in their slots in record order again, with no slot free, so that a
  // walk along the rows walks along memory.
  void Compact();
  // Takes records already in record order as the store's records.
  void TakeRowsInOrder(std::vector<std::string> rows, std::vector<uint64_t> ids);
  std::string FieldText(size_t field) const;
  bool FieldIsNull(size_t field) const;
  void SetFieldValue(size_t field, std::optional<std::string> value);
  // Where a record with this row belongs: after every record whose key is not greater.
  size_t InsertPosition(const std::string& row) const;
  int CompareKeys(const std::string& a, const std::string& b) const;
  std::string_view KeyOf(const std::string& row) const;
  void Resort();
  // Row changes that keep the slots, their identities and key prefixes, and the order together.
  // Returns the slot of the new record.
  uint32_t InsertRow(size_t position, std::string row, uint64_t id);
  // Gives the record at from the row (whose key differs) and moves it to its place in key order;
  // returns that place. Only for a store with an index.
  size_t MoveRow(size_t from, std::string row);
  void EraseRow(size_t position);
  void RebuildKeyPrefixes();
  // Puts the records (laid out in record order, their key starts in slotKeyPrefixes_ and
  // slotKeyLengths_) in key order.
  void SortOnKeyStarts();
  // Empties the key starts (with room for every slot when the store has an index).
  void ClearKeyStarts();
  // Puts the start of a slot's key (its prefix and length) beside the slot, growing the arrays
  // for a slot beyond them.
  void SetKeyStart(uint32_t slot, std::string_view key);
  // The first record whose key is not less (upper: greater) than key.
  size_t KeyBound(std::string_view key, bool upper) const;
  void MoveTo(size_t position);
  void SetState(State state);
  void PostOpenRecord();  // Post without asking the controls again
  void Open(Packet packet);

  void NotifyDataSetChanged();
  void NotifyRecordChanged();
  void NotifyScrolled();
  void NotifyStateChanged();
  void NotifyHandIn();

  std::vector<FieldDef> fields_;
  // The records stay in the slot where they were added; order_ lists their slots in record
  // order. Adding, deleting or moving a record shifts four bytes per record after it instead of
  // the row buffers themselves: at a million records a fraction of a millisecond rather than
  // tens. Loading, sorting and the work on every record at once lay the slots out in record
  // order again (Compact), so scans walk along memory.
  std::vector<std::string> slots_;   // row buffers; a deleted record's slot is empty and free
  std::vector<uint64_t> slotIds_;    // identity of the record in each slot, 0 when free
  // With an index: the first eight bytes of each slot's key, big-endian. The binary searches of
  // Locate and of inserting compare these first, so most of their steps read one array instead
  // of visiting a record each.
  std::vector<uint64_t> slotKeyPrefixes_;
  // Beside each prefix, its key's length (9 for longer): a key of at most eight bytes is all in
  // its prefix.
  std::vector<uint8_t> slotKeyLengths_;
  std::vector<uint32_t> freeSlots_;
  RowOrder order_;                   // the slot of each record, in record order
  uint64_t nextId_ = 1;
  size_t current_ = 0;             // row of the current record, meaningful when there are records
  bool bof_ = true;
  bool eof_ = true;
  State state_ = State::Inactive;
  void NotePosted(uint32_t slot);
  void LookAtAllAgain();
  void TellChange(uint64_t id, std::optional<std::string> before, std::optional<std::string> after) {
    if (changeSink_) changeSink_->RecordChanged({id, std::move(before), std::move(after)});
  }
  void RestoreOneByOne(const std::vector<std::pair<uint64_t, std::optional<std::string>>>& contents);
  void RestoreInOnePass(const std::vector<std::pair<uint64_t, std::optional<std::string>>>& contents);
  RecordChangeSink* changeSink_ = nullptr;
  uint64_t generation_ = 0;
  uint64_t version_ = 0;
  bool lookAtAll_ = true;             // see RowsPostedSinceLookedAt
  // Records posted since (identity, and the slot they were in), while lookAtAll_ is false.
  std::vector<std::pair<uint64_t, uint32_t>> postedIds_;
  std::string editRow_;            // the open record while editing or inserting
  bool modified_ = false;
  bool unsaved_ = false;
  std::string fileName_;
  std::string indexFieldName_;
  std::optional<size_t> indexField_;
  int disableCount_ = 0;
  std::vector<RecordStoreObserver*> observers_;
};

// Suspends the store's controls for a scope, so that an error in the middle of a scan never
// leaves the grid and the editors frozen.
class ControlsDisabledScope {
 public:
  explicit ControlsDisabledScope(RecordStore& store) : store_(store) { store_.DisableControls(); }
  ~ControlsDisabledScope() { store_.EnableControls(); }
  ControlsDisabledScope(const ControlsDisabledScope&) = delete;
  ControlsDisabledScope& operator=(const ControlsDisabledScope&) = delete;

 private:
  RecordStore& store_;
};

}  // namespace data
