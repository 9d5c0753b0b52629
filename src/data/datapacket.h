#pragma once
// The binary data packet: the file format of the data file "telvo_data.cds", the scratch file and
// every file in the update folder. The old dataset engine wrote it; we read what it wrote (also
// rows left behind by an unmerged change log) and write packets it reads back.
//
// A record is held as one compact buffer (see Row below) rather than one string per field: a
// contact store of 100,000 records then costs little more than its file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

// What a field holds, as far as the program cares. Unsigned and signed integers of every width
// are both Integer; a byte field with the subtype "Text" is a Memo, any other is a Blob.
enum class FieldType { String, Memo, DateTime, Date, Time, Integer, Float, Boolean, Blob, WideString };

// Whether a field of this type holds its text as it is shown (in the packet's bytes, unconverted).
inline bool IsTextType(FieldType type) {
  return type == FieldType::String || type == FieldType::Memo || type == FieldType::Blob;
}

// The name the command-line tool prints for a type: "string", "memo", "datetime", ...
const char* FieldTypeName(FieldType type);

// One field as the packet describes it.
struct FieldDef {
  std::string name;        // in the file's code page (GB18030/GBK for contact files)
  FieldType type = FieldType::String;
  uint16_t valueWidth = 0;  // fixed types: value size; varying types: size of the length prefix
  uint16_t typeCode = 0;    // as stored: base type in the low 6 bits, 0x40 varying
  bool isUnsigned = false;  // integers: base type 2
  int size = 0;             // the WIDTH property (string size in bytes), 0 when absent
  std::string subtype;      // the SUBTYPE property ("Text", "Graphics", "Money", ...)
  // The whole descriptor as stored (name, widths, attributes, properties), written back unchanged
  // so that a foreign file keeps its exact field definitions through a load and save.
  std::string descriptor;

  bool IsVarying() const { return (typeCode & 0x40) != 0; }
  // Largest value the length prefix can describe.
  uint64_t MaxVaryingLength() const;
};

// A string field of the given size in bytes, exactly as the contact file describes one.
FieldDef MakeStringField(const std::string& name, int size);
// A date-time field (a double of milliseconds).
FieldDef MakeDateTimeField(const std::string& name);
// A text memo (bytes with the subtype "Text").
FieldDef MakeMemoField(const std::string& name);

// The values of one record in one buffer: a table of u32 offsets (where the values start, then
// for each field where its value ends, with the top bit set when the field has no value), then
// the value bytes back to back. A value is kept in the
// packet's own encoding (fixed types as their little-endian bytes, strings without their length
// prefix and without trailing zero bytes), so loading and saving copy bytes and convert nothing.
class Row {
 public:
  static constexpr uint32_t kUnset = 0x80000000u;

  // A record in which no field has a value.
  static std::string Empty(size_t fieldCount);
  // Inline, as every scan over the records reads through them.
  static bool IsSet(const std::string& row, size_t field) { return (OffsetAt(row, field + 1) & kUnset) == 0; }
  static std::string_view Value(const std::string& row, size_t field) {  // empty when unset
    const uint32_t end = OffsetAt(row, field + 1);
    if (end & kUnset) return {};
    const uint32_t begin = OffsetAt(row, field) & ~kUnset;
    return std::string_view(row).substr(begin, end - begin);
  }
  // Every value's bytes back to back, in field order: bytes that lie inside one value lie here.
  static std::string_view Values(const std::string& row) {
    return std::string_view(row).substr(OffsetAt(row, 0) & ~kUnset);
  }
  // The same record with one value replaced (nullopt: unset).
  static std::string WithValue(const std::string& row, size_t fieldCount, size_t field,
                               std::optional<std::string_view> value);

  // Builds a record value by value, in field order.
  class Builder {
   public:
    explicit Builder(size_t fieldCount);
    void Add(std::string_view value);
    void AddUnset();
    std::string Take();  // the finished buffer; the builder can then start the next record

   private:
    void Reset();
    size_t fieldCount_;
    size_t next_ = 0;
    std::string buffer_;
  };

 private:
  // Entry i of the offset table, little-endian.
  static uint32_t OffsetAt(const std::string& row, size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(row.data()) + i * 4;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
};

// The first eight bytes of a key as one number (big-endian, padded with zeros): keys compare as
// their prefixes do, unless two prefixes are equal.
inline uint64_t KeyPrefixOf(std::string_view key) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i)
    prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0U);
  return prefix;
}

// The length of a key as kept beside its prefix: 9 for any longer than eight bytes, which are not
// all in the prefix.
inline uint8_t KeyLengthOf(std::string_view key) { return static_cast<uint8_t>(key.size() < 9 ? key.size() : 9); }

// The prefix and the length (9 for longer) of one field's value in every row, taken while the
// rows are read and still at hand: a store kept in the order of that field checks the order on
// these instead of visiting a million records again.
struct KeyStarts {
  std::optional<size_t> field;
  std::vector<uint64_t> prefixes;
  std::vector<uint8_t> lengths;
};

struct Packet {
  std::vector<FieldDef> fields;
  std::vector<std::string> rows;  // Row buffers, in file order
  KeyStarts keys;                 // when asked for and the field is there
};

// Reads a packet. Every length and count is checked against the bytes that remain before it is
// used; a packet that does not add up is refused with platform::Error naming sourceName (the
// file) and what is wrong.
Packet DecodePacket(std::string_view bytes, const std::string& sourceName);

// A packet read as far as its bytes go. A packet is cut short when its header and every field
// descriptor are whole but the bytes end before its last declared row does: inside the
// parameters, before the data offset, or inside a row. The rows are then those read completely
// before the cut (none when the cut comes before the first row ends); a row cut in two is dropped.
struct PacketPrefix {
  Packet packet;
  bool cutShort = false;
};

// Reads what DecodePacket reads, but a packet cut short is not refused: it comes back with the
// records before the cut. A damaged header or descriptor, or content that is wrong rather than
// missing (an impossible length, an unknown type), is refused with platform::Error as by
// DecodePacket. For a whole packet the result equals DecodePacket's and cutShort is false.
PacketPrefix DecodePacketPrefix(std::string_view bytes, const std::string& sourceName);

// The fields of a packet, read from its header and descriptors alone; the rows are not looked at.
// A damaged header or descriptor is refused with platform::Error as by DecodePacket.
std::vector<FieldDef> DecodePacketFields(std::string_view bytes, const std::string& sourceName);

// Reads the packet in a file, parsing it as it is read, so that the file's bytes are never held
// whole beside its records. Errors of reading the file throw platform::Error as
// platform::ReadWholeFile does; bytes that are not a whole packet give nothing (DecodePacket on
// the whole file then tells what is wrong with them).
// keyField: a field (named as the store names its index field, case aside) whose KeyStarts
// come with the rows.
std::optional<Packet> TryDecodePacketFile(const std::string& path, std::string_view keyField = {});
// The same, and a file that is not a whole packet is refused as DecodePacket refuses it.
Packet DecodePacketFile(const std::string& path, std::string_view keyField = {});

// Row buffers in the order they are written: rows[order[i]], or rows[i] without an order. The
// record store keeps its records where they were added and their order apart.
class RowsInOrder {
 public:
  explicit RowsInOrder(const std::vector<std::string>& rows) : rows_(&rows), count_(rows.size()) {}
  RowsInOrder(const std::vector<std::string>& rows, const uint32_t* order, size_t count)
      : rows_(&rows), order_(order), count_(count) {}
  size_t size() const { return count_; }
  const std::string& operator[](size_t i) const { return order_ ? (*rows_)[order_[i]] : (*rows_)[i]; }

 private:
  const std::vector<std::string>* rows_;
  const uint32_t* order_ = nullptr;
  size_t count_;
};

// Writes a packet: header, the fields' descriptors, no parameters, every row with status 0.
std::string EncodePacket(const std::vector<FieldDef>& fields, const RowsInOrder& rows);
std::string EncodePacket(const std::vector<FieldDef>& fields, const std::vector<std::string>& rows);
// The same bytes handed to deliver a piece of a few MiB at a time, for writing a packet out without
// holding it whole.
void EncodePacketInPieces(const std::vector<FieldDef>& fields, const RowsInOrder& rows,
                          const std::function<void(std::string_view)>& deliver);
void EncodePacketInPieces(const std::vector<FieldDef>& fields, const std::vector<std::string>& rows,
                          const std::function<void(std::string_view)>& deliver);

}  // namespace data
