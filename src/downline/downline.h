#pragma once
// The whole downline of a person: everyone they introduced, everyone those introduced, and so on
// at any depth, by the introducer rule (introducerrule.h) applied level by level.
//
// A name is a person. The records bearing the same trimmed name are one person, shown once, and
// what the rule finds under that name is their downline whichever of their records led there;
// the first of those records in record order stands for them. A record without a name is a
// person of its own (the rule lets a blank name introduce nobody).
//
// Everyone in the downline is shown once, under the first introducer the walk reaches them from;
// the walk goes level by level, so that is the introducer nearest the top, and each person's
// downline is counted once. People who introduced each other (甲 introduced 乙 and 乙 introduced
// 甲, or around more people) and people among their own introducees are marked, and the walk
// does not follow them a second time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class RecordStore;
}

namespace downline {

// The store's records indexed once by their introducer and by their name, so that a walk asks
// the rule of every person without scanning the store again. Holds copies of what it needs: the
// store may change afterwards, the index then describes the records as they were.
class IntroducerIndex {
 public:
  explicit IntroducerIndex(const data::RecordStore& store);
  IntroducerIndex(const IntroducerIndex&) = delete;
  IntroducerIndex& operator=(const IntroducerIndex&) = delete;

  size_t RecordCount() const { return rowPerson_.size(); }
  // Appends the rows introduced by the person with that name key (NameKey), in record order:
  // the rows RowsIntroducedBy finds in the store.
  void AppendRowsIntroducedBy(std::string_view nameKey, std::vector<uint32_t>& rows) const;
  std::vector<size_t> RowsIntroducedBy(std::string_view name) const;

  // People: one for every distinct trimmed name, and one for every record without a name.
  size_t PersonCount() const { return personFirstRow_.size(); }
  uint32_t PersonOfRow(size_t row) const { return rowPerson_[row]; }
  std::optional<uint32_t> PersonNamed(std::string_view name) const;  // trimmed here
  std::string_view PersonName(uint32_t person) const;                // trimmed
  size_t FirstRowOf(uint32_t person) const { return personFirstRow_[person]; }
  uint32_t RecordsOf(uint32_t person) const { return personRecords_[person]; }

 private:
  struct Span {
    uint32_t offset = 0;
    uint32_t size = 0;
  };
  // Texts to dense ids (0, 1, 2, ... in the order they were added), in one open-addressed table:
  // the pass over the records adds two texts per record, and the walk looks up every piece of
  // every name it meets. The table holds views: their texts must stay where they are.
  class TextIds {
   public:
    void Reserve(size_t texts);
    uint32_t Add(std::string_view text);  // the text's id, a new one when it is new
    std::optional<uint32_t> Find(std::string_view text) const;
    size_t Count() const { return texts_.size(); }

   private:
    struct Slot {
      uint32_t hash = 0;
      uint32_t id = Empty;  // Empty: no text
    };
    static constexpr uint32_t Empty = UINT32_MAX;
    static uint64_t Hash(std::string_view text);
    size_t SlotOf(std::string_view text, uint64_t hash) const;  // its slot, or the empty one it would take
    void Grow();
    std::vector<std::string_view> texts_;
    std::vector<Slot> slots_;  // a power of two of them, at most half in use
  };

  // Introducer keys: each distinct one once, its rows in record order.
  std::string keyText_;
  TextIds keyIds_;
  std::vector<uint32_t> keyRowStart_;  // rows of key k: keyRows_[keyRowStart_[k] .. keyRowStart_[k + 1])
  std::vector<uint32_t> keyRows_;
  std::vector<size_t> keyLengths_;  // the lengths the keys have, ascending
  // People.
  std::string nameText_;
  std::vector<Span> personName_;
  std::vector<uint32_t> personFirstRow_;
  std::vector<uint32_t> personRecords_;
  std::vector<uint32_t> rowPerson_;
  TextIds personIds_;  // named people only; the unnamed ones have ids of their own after these
  std::vector<uint32_t> namedPerson_;  // person of each id of personIds_
};

// What is remarkable about a person in the tree; the bits of Node::marks.
enum Mark : uint8_t {
  kSelfIntroduced = 1,  // among their own introducees (their introducer is found in their own name)
  kInCycle = 2,         // one of two or more people who introduced each other, directly or around
};

struct Node {
  static constexpr uint32_t kNone = UINT32_MAX;
  std::string name;           // trimmed
  std::optional<size_t> row;  // the person's first record; none only for a root no record bears
  uint32_t records = 0;       // how many records bear the name
  uint32_t parent = kNone;    // kNone for the root
  uint32_t firstChild = 0;    // the children are the nodes firstChild .. firstChild + childCount - 1
  uint32_t childCount = 0;
  uint32_t depth = 0;         // 0 for the root
  size_t downline = 0;        // the people below: the children, theirs, and so on
  uint8_t marks = 0;          // Mark bits
};

struct Tree {
  // nodes[0] is the person asked about; then the people level by level, each one's children
  // together, in record order.
  std::vector<Node> nodes;
  const Node& Root() const { return nodes.front(); }
  // The nodes as the fully opened tree lists them: each person followed by their downline.
  std::vector<uint32_t> DisplayOrder() const;
};

// The downline of the person of that name (trimmed here).
Tree BuildDownline(const IntroducerIndex& index, std::string_view name);
// The same from the store's records as they are now: one pass to index them, then the walk.
Tree BuildDownline(const data::RecordStore& store, std::string_view name);

// The record to make current for a person of a tree built earlier: the row the tree gave when it
// still bears that name, else the first record whose trimmed name it is; none when no record
// bears it any more.
std::optional<size_t> FindPersonRow(const data::RecordStore& store, std::optional<size_t> row, std::string_view name);

}  // namespace downline
