#include "datapacket.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include <QString>

#include "error.h"
#include "filesystem.h"
#include "progress.h"
#include "gbtext.h"
#include "textrules.h"

namespace data {

using publicfunction::Gb;

namespace {

constexpr uint32_t kSignature = 0xBDE01996u;
// No limit on the size of a piece: the packet is built whole.
constexpr size_t kWhole = std::numeric_limits<size_t>::max();
constexpr uint32_t kHeaderLength = 24;
constexpr uint32_t kFlagMetadata = 1;
constexpr uint32_t kFlagDataOffset = 2;

// Row status bits of rows that are not records: the original of a modified row, a deleted row,
// an unused slot.
constexpr uint8_t kStatusNotARecord = 0x01 | 0x02 | 0x20;

enum BaseType : uint16_t {
  kSigned = 1, kUnsigned = 2, kBoolean = 3, kFloat = 4, kBcd = 5, kDate = 6, kTime = 7,
  kDateTime = 8, kString = 9, kWideString = 10, kBytes = 11,
};
constexpr uint16_t kVarying = 0x40;
constexpr uint16_t kArray = 0x80;

void PutU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void SetU32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t GetU32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// The descriptor bytes of a field we define ourselves, in the layout the old engine writes.
std::string Descriptor(const std::string& name, uint16_t width, uint16_t typeCode,
                       const std::string& properties, uint16_t propertyCount) {
  std::string out;
  PutU8(out, static_cast<uint8_t>(name.size()));
  out += name;
  PutU16(out, width);
  PutU16(out, typeCode);
  PutU16(out, 0);  // attributes
  PutU16(out, propertyCount);
  out += properties;
  return out;
}

// The part names the reader puts into its messages are UTF-8 literals; messages are GB18030.
std::string FromUtf8(const char* utf8) { return publicfunction::ToGb(QString::fromUtf8(utf8)); }

// Raised by a cursor told to stop at the end when the bytes run out where more are due: the
// packet was cut short there. Never leaves this file.
struct RanOut {};

// Raised by a cursor over a piece of a file that is read as it is parsed, when the piece ends
// where more of the file is still to come. Never leaves this file.
struct NeedMore {};

// Sequential reader over the packet that refuses to step past its end.
class Cursor {
 public:
  Cursor(std::string_view bytes, const std::string& sourceName, bool moreToCome = false)
      : bytes_(bytes), source_(sourceName), moreToCome_(moreToCome) {}

  // From here on, running out of bytes ends the reading (RanOut) instead of refusing the packet.
  void StopAtEnd() { stopAtEnd_ = true; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw platform::Error(Gb(u8"数据文件 \"") + source_ + Gb(u8"\" 无法读取: ") + what +
                          Gb(u8" (位置 ") + std::to_string(pos_) + ")");
  }
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return bytes_.size() - pos_; }
  void Seek(size_t pos, const char* what) {
    if (pos > bytes_.size()) {
      if (moreToCome_) throw NeedMore{};
      if (stopAtEnd_) throw RanOut{};
      Fail(FromUtf8(what) + Gb(u8" 超出文件末尾"));
    }
    pos_ = pos;
  }
  void Need(uint64_t n, const char* what) const {
    if (n > Remaining()) {
      if (moreToCome_) throw NeedMore{};
      if (stopAtEnd_) throw RanOut{};
      Fail(Gb(u8"文件在") + FromUtf8(what) + Gb(u8"处被截断"));
    }
  }
  std::string_view Take(uint64_t n, const char* what) {
    Need(n, what);
    std::string_view v = bytes_.substr(pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return v;
  }
  uint64_t UInt(size_t width, const char* what) {
    std::string_view v = Take(width, what);
    uint64_t r = 0;
    for (size_t i = width; i-- > 0;) r = (r << 8) | static_cast<unsigned char>(v[i]);
    return r;
  }
  uint8_t U8(const char* what) { return static_cast<uint8_t>(UInt(1, what)); }
  uint16_t U16(const char* what) { return static_cast<uint16_t>(UInt(2, what)); }
  uint32_t U32(const char* what) { return static_cast<uint32_t>(UInt(4, what)); }

 private:
  std::string_view bytes_;
  const std::string& source_;
  size_t pos_ = 0;
  bool stopAtEnd_ = false;
  bool moreToCome_ = false;
};

// One named value (a field property or a packet parameter). Returns the value bytes without
// their length prefix or element count.
struct NamedValue {
  std::string_view name;
  uint16_t typeCode = 0;
  std::string_view value;
};

NamedValue ReadNamedValue(Cursor& in) {
  NamedValue nv;
  const uint8_t nameLength = in.U8("名称长度");
  nv.name = in.Take(nameLength, "名称");
  const uint16_t width = in.U16("值宽度");
  nv.typeCode = in.U16("类型");
  if (nv.typeCode & kArray) {
    const uint32_t count = in.U32("数组长度");
    if (count > 0x7FFFFFFFu) in.Fail(Gb(u8"数组长度为负数"));
    nv.value = in.Take(static_cast<uint64_t>(count) * width, "数组");
  } else if (nv.typeCode & kVarying) {
    if (width != 1 && width != 2 && width != 4) in.Fail(Gb(u8"长度前缀的宽度无效"));
    const uint64_t length = in.UInt(width, "长度");
    nv.value = in.Take(length, "值");
  } else {
    nv.value = in.Take(width, "值");
  }
  return nv;
}

std::string_view WithoutTrailingZeros(std::string_view v) {
  while (!v.empty() && v.back() == '\0') v.remove_suffix(1);
  return v;
}

FieldDef ReadField(Cursor& in, size_t index) {
  FieldDef f;
  const uint8_t nameLength = in.U8("字段名长度");
  f.name = std::string(in.Take(nameLength, "字段名"));
  f.valueWidth = in.U16("字段宽度");
  f.typeCode = in.U16("字段类型");
  in.U16("字段属性");
  const uint16_t propertyCount = in.U16("属性个数");
  for (uint16_t i = 0; i < propertyCount; ++i) {
    const NamedValue p = ReadNamedValue(in);
    if (p.name == "WIDTH" && !(p.typeCode & (kVarying | kArray)) && !p.value.empty() &&
        p.value.size() <= 4) {
      uint32_t v = 0;
      for (size_t k = p.value.size(); k-- > 0;) v = (v << 8) | static_cast<unsigned char>(p.value[k]);
      f.size = static_cast<int>(v);
    } else if (p.name == "SUBTYPE" && (p.typeCode & kVarying)) {
      f.subtype = std::string(WithoutTrailingZeros(p.value));
    }
  }
  const std::string fieldLabel = Gb(u8"字段 ") + std::to_string(index + 1) + " \"" + f.name + "\" ";
  if (f.typeCode & kArray) in.Fail(fieldLabel + Gb(u8"是数组，不受支持"));
  const uint16_t base = f.typeCode & 0x3F;
  const bool varying = (f.typeCode & kVarying) != 0;
  auto fixedWidth = [&](std::initializer_list<uint16_t> allowed) {
    if (varying) in.Fail(fieldLabel + Gb(u8"的类型编码无效"));
    for (uint16_t w : allowed)
      if (f.valueWidth == w) return;
    in.Fail(fieldLabel + Gb(u8"的值宽度 ") + std::to_string(f.valueWidth) + Gb(u8" 无效"));
  };
  switch (base) {
    case kSigned:
    case kUnsigned:
      fixedWidth({1, 2, 4, 8});
      f.type = FieldType::Integer;
      f.isUnsigned = base == kUnsigned;
      break;
    case kBoolean: fixedWidth({2}); f.type = FieldType::Boolean; break;
    case kFloat: fixedWidth({8}); f.type = FieldType::Float; break;
    case kDate: fixedWidth({4}); f.type = FieldType::Date; break;
    case kTime: fixedWidth({4}); f.type = FieldType::Time; break;
    case kDateTime: fixedWidth({8}); f.type = FieldType::DateTime; break;
    case kString:
    case kWideString:
    case kBytes:
      if (!varying) in.Fail(fieldLabel + Gb(u8"的类型编码无效"));
      if (f.valueWidth != 1 && f.valueWidth != 2 && f.valueWidth != 4)
        in.Fail(fieldLabel + Gb(u8"的长度前缀宽度无效"));
      f.type = base == kString       ? FieldType::String
               : base == kWideString ? FieldType::WideString
               : f.subtype == "Text" ? FieldType::Memo
                                     : FieldType::Blob;
      break;
    default:
      in.Fail(fieldLabel + Gb(u8"的类型 ") + std::to_string(base) + Gb(u8" 不受支持"));
  }
  return f;
}

}  // namespace

const char* FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::String: return "string";
    case FieldType::Memo: return "memo";
    case FieldType::DateTime: return "datetime";
    case FieldType::Date: return "date";
    case FieldType::Time: return "time";
    case FieldType::Integer: return "integer";
    case FieldType::Float: return "float";
    case FieldType::Boolean: return "boolean";
    case FieldType::Blob: return "blob";
    case FieldType::WideString: return "widestring";
  }
  return "string";
}

uint64_t FieldDef::MaxVaryingLength() const {
  switch (valueWidth) {
    case 1: return 0xFF;
    case 2: return 0xFFFF;
    default: return 0x7FFFFFFF;  // the engine's lengths are signed
  }
}

FieldDef MakeStringField(const std::string& name, int size) {
  FieldDef f;
  f.name = name;
  f.type = FieldType::String;
  f.valueWidth = 1;
  f.typeCode = kString | kVarying;
  f.size = size;
  std::string width;
  PutU8(width, 5);
  width += "WIDTH";
  PutU16(width, 2);  // value width
  PutU16(width, 2);  // type: unsigned integer
  PutU16(width, static_cast<uint16_t>(size));
  f.descriptor = Descriptor(name, f.valueWidth, f.typeCode, width, 1);
  return f;
}

FieldDef MakeDateTimeField(const std::string& name) {
  FieldDef f;
  f.name = name;
  f.type = FieldType::DateTime;
  f.valueWidth = 8;
  f.typeCode = kDateTime;
  f.descriptor = Descriptor(name, f.valueWidth, f.typeCode, std::string(), 0);
  return f;
}

FieldDef MakeMemoField(const std::string& name) {
  FieldDef f;
  f.name = name;
  f.type = FieldType::Memo;
  f.valueWidth = 4;
  f.typeCode = kBytes | kVarying;
  f.subtype = "Text";
  std::string subtype;
  PutU8(subtype, 7);
  subtype += "SUBTYPE";
  PutU16(subtype, 2);
  PutU16(subtype, kString | kVarying);
  PutU16(subtype, 5);
  subtype += std::string("Text\0", 5);
  f.descriptor = Descriptor(name, f.valueWidth, f.typeCode, subtype, 1);
  return f;
}

// --- Row ---
// Offset table: entry 0 is where the values start, entry i + 1 is where field i's value ends
// (with the top bit when it has none), so field i's bytes are [entry i, entry i + 1).

std::string Row::Empty(size_t fieldCount) {
  Builder b(fieldCount);
  return b.Take();
}

std::string Row::WithValue(const std::string& row, size_t fieldCount, size_t field,
                           std::optional<std::string_view> value) {
  Builder b(fieldCount);
  for (size_t i = 0; i < fieldCount; ++i) {
    if (i == field) {
      if (value) b.Add(*value); else b.AddUnset();
    } else if (IsSet(row, i)) {
      b.Add(Value(row, i));
    } else {
      b.AddUnset();
    }
  }
  return b.Take();
}

Row::Builder::Builder(size_t fieldCount) : fieldCount_(fieldCount) { Reset(); }

void Row::Builder::Reset() {
  buffer_.assign((fieldCount_ + 1) * 4, '\0');
  SetU32(buffer_, 0, static_cast<uint32_t>(buffer_.size()));
  next_ = 0;
}

void Row::Builder::Add(std::string_view value) {
  buffer_.append(value.data(), value.size());
  SetU32(buffer_, (next_ + 1) * 4, static_cast<uint32_t>(buffer_.size()));
  ++next_;
}

void Row::Builder::AddUnset() {
  SetU32(buffer_, (next_ + 1) * 4, static_cast<uint32_t>(buffer_.size()) | kUnset);
  ++next_;
}

std::string Row::Builder::Take() {
  while (next_ < fieldCount_) AddUnset();
  std::string out(buffer_);  // an exact-size copy: the builder's buffer keeps its capacity
  Reset();
  return out;
}

// --- Reading ---

namespace {

// Reads one row into builder's next record. Returns false for a row that is not a record.
bool ReadRow(Cursor& in, const std::vector<FieldDef>& fields, size_t flagBytes, Row::Builder& builder) {
  const uint8_t status = in.U8("记录状态");
  const std::string_view nullFlags = in.Take(flagBytes, "记录");
  for (size_t i = 0; i < fields.size(); ++i) {
    const unsigned bits = (static_cast<unsigned char>(nullFlags[i / 4]) >> ((i % 4) * 2)) & 3u;
    if (bits != 0) {
      builder.AddUnset();
      continue;
    }
    const FieldDef& f = fields[i];
    if (f.IsVarying()) {
      const uint64_t length = in.UInt(f.valueWidth, "值长度");
      if (length > f.MaxVaryingLength()) in.Fail(Gb(u8"值长度无效"));
      std::string_view v = in.Take(length, "值");
      if (f.type == FieldType::String) v = WithoutTrailingZeros(v);
      builder.Add(v);
    } else {
      builder.Add(in.Take(f.valueWidth, "值"));
    }
  }
  return (status & kStatusNotARecord) == 0;
}

// What comes before the rows: the header's counts and the fields, as stored.
struct Head {
  std::vector<FieldDef> fields;
  uint16_t fieldCount = 0;
  uint32_t rowCount = 0;
  uint32_t flags = 0;
  uint16_t dataOffset = 0;
};

// Header and field descriptors, which must be whole.
Head ReadHead(Cursor& in, std::string_view bytes) {
  if (bytes.size() < 4 || GetU32(bytes.data()) != kSignature) in.Fail(Gb(u8"不是数据包文件 (签名不符)"));
  in.Seek(4, "");
  in.U16("版本");
  in.U16("版本");
  Head head;
  const uint32_t headerLength = in.U32("文件头");
  head.fieldCount = in.U16("文件头");
  head.rowCount = in.U32("文件头");
  head.flags = in.U32("文件头");
  head.dataOffset = in.U16("文件头");
  if (headerLength < kHeaderLength) in.Fail(Gb(u8"文件头长度无效"));
  in.Seek(headerLength, "字段描述");
  head.fields.reserve(head.fieldCount <= in.Remaining() ? head.fieldCount : 0);
  for (uint16_t i = 0; i < head.fieldCount; ++i) {
    const size_t start = in.Pos();
    FieldDef f = ReadField(in, i);
    f.descriptor = std::string(bytes.substr(start, in.Pos() - start));
    head.fields.push_back(std::move(f));
  }
  return head;
}

// The parameters after the descriptors, then on to where the rows start.
void SkipToRows(Cursor& in, const Head& head) {
  const uint16_t parameterCount = in.U16("参数个数");
  for (uint16_t i = 0; i < parameterCount; ++i) ReadNamedValue(in);
  if (head.flags & kFlagDataOffset) in.Seek(head.dataOffset, "数据");
}

// Every row takes at least its status byte and null flags.
size_t FlagBytes(const Head& head) { return (head.fieldCount + 3u) / 4u; }
uint64_t MinimumRow(const Head& head) { return 1 + FlagBytes(head); }

// The one reader behind DecodePacket and DecodePacketPrefix. Header and field descriptors must
// be whole either way; wholeOnly refuses a packet whose bytes end early, otherwise reading stops
// there and keeps the rows read completely.
PacketPrefix Decode(std::string_view bytes, const std::string& sourceName, bool wholeOnly, bool fieldsOnly = false) {
  Cursor in(bytes, sourceName);
  Head head = ReadHead(in, bytes);
  PacketPrefix result;
  Packet& packet = result.packet;
  packet.fields = std::move(head.fields);

  if (fieldsOnly) return result;
  // The structure is known; what the bytes end before from here on is content that was cut off.
  if (!wholeOnly) in.StopAtEnd();
  try {
    SkipToRows(in, head);

    // A row count larger than the remaining bytes allow is refused before anything is allocated
    // for it (and a prefix reader reserves only what the bytes can hold).
    const size_t flagBytes = FlagBytes(head);
    const uint64_t minimumRow = MinimumRow(head);
    if (static_cast<uint64_t>(head.rowCount) * minimumRow > in.Remaining()) {
      if (wholeOnly) in.Fail(Gb(u8"记录数 ") + std::to_string(head.rowCount) + Gb(u8" 超出文件长度"));
      packet.rows.reserve(static_cast<size_t>(in.Remaining() / minimumRow));
    } else {
      packet.rows.reserve(head.rowCount);
    }

    Row::Builder builder(head.fieldCount);
    for (uint32_t r = 0; r < head.rowCount; ++r) {
      const bool isRecord = ReadRow(in, packet.fields, flagBytes, builder);
      std::string row = builder.Take();
      if (isRecord) packet.rows.push_back(std::move(row));
    }
  } catch (const RanOut&) {
    result.cutShort = true;
  }
  return result;
}

// A file read in pieces into one buffer: what is parsed is dropped from its front before more is
// read behind it, so the buffer stays the size of a piece (or of the longest row).
class PieceBuffer {
 public:
  explicit PieceBuffer(platform::FileReader& file) : file_(file) {}

  // Drops the bytes before keepFrom and reads on until the buffer is full or the file ends; a
  // buffer that the kept bytes fill already grows first.
  void ReadOn(size_t keepFrom) {
    std::memmove(buffer_.data(), buffer_.data() + keepFrom, have_ - keepFrom);
    have_ -= keepFrom;
    if (have_ == buffer_.size()) buffer_.resize(std::max(buffer_.size() * 2, kPiece));
    bool gotAny = false;
    while (have_ < buffer_.size()) {
      const size_t got = file_.Read(buffer_.data() + have_, buffer_.size() - have_);
      if (got == 0) break;
      have_ += got;
      gotAny = true;
    }
    if (!gotAny) atEnd_ = true;
  }
  std::string_view Bytes() const { return std::string_view(buffer_.data(), have_); }
  bool AtEnd() const { return atEnd_; }

 private:
  static constexpr size_t kPiece = size_t{4} << 20;
  platform::FileReader& file_;
  std::string buffer_;
  size_t have_ = 0;
  bool atEnd_ = false;
};

}  // namespace

std::optional<Packet> TryDecodePacketFile(const std::string& path, std::string_view keyField) {
  platform::FileReader file(path);
  PieceBuffer piece(file);
  piece.ReadOn(0);
  // Until the rows start, nothing is dropped: a large head only makes the buffer grow.
  Head head;
  size_t rowsStart = 0;
  for (;;) {
    try {
      Cursor in(piece.Bytes(), path, !piece.AtEnd());
      head = ReadHead(in, piece.Bytes());
      SkipToRows(in, head);
      rowsStart = in.Pos();
      break;
    } catch (const NeedMore&) {
      piece.ReadOn(0);
    } catch (const platform::Error&) {
      return std::nullopt;
    }
  }

  Packet packet;
  packet.fields = std::move(head.fields);
  const size_t flagBytes = FlagBytes(head);
  const uint64_t remaining = file.Size() > rowsStart ? file.Size() - rowsStart : 0;
  if (static_cast<uint64_t>(head.rowCount) * MinimumRow(head) > remaining) return std::nullopt;
  // Room for the records the user adds next: the first of them would otherwise move every record.
  const size_t room = head.rowCount + head.rowCount / 16 + 16;
  packet.rows.reserve(room);
  // The store takes the last field of that name as its index field.
  if (!keyField.empty())
    for (size_t i = 0; i < packet.fields.size(); ++i)
      if (publicfunction::EqualsIgnoringAsciiCase(packet.fields[i].name, keyField)) packet.keys.field = i;
  if (packet.keys.field) {
    packet.keys.prefixes.reserve(room);
    packet.keys.lengths.reserve(room);
  }

  Row::Builder builder(head.fieldCount);
  std::optional<Cursor> in;
  in.emplace(piece.Bytes(), path, !piece.AtEnd());
  in->Seek(rowsStart, "");
  for (uint32_t r = 0; r < head.rowCount;) {
    const size_t rowStart = in->Pos();
    bool isRecord = false;
    try {
      isRecord = ReadRow(*in, packet.fields, flagBytes, builder);
    } catch (const NeedMore&) {
      // The row runs past the piece: it is read again from its start once more is in.
      builder.Take();
      platform::ReportProgress(r, head.rowCount);
      piece.ReadOn(rowStart);
      in.emplace(piece.Bytes(), path, !piece.AtEnd());
      continue;
    } catch (const platform::Error&) {
      return std::nullopt;
    }
    std::string row = builder.Take();
    if (isRecord) {
      if (packet.keys.field) {
        const std::string_view key = Row::Value(row, *packet.keys.field);
        packet.keys.prefixes.push_back(KeyPrefixOf(key));
        packet.keys.lengths.push_back(KeyLengthOf(key));
      }
      packet.rows.push_back(std::move(row));
    }
    ++r;
  }
  return packet;
}

Packet DecodePacketFile(const std::string& path, std::string_view keyField) {
  if (std::optional<Packet> packet = TryDecodePacketFile(path, keyField)) return std::move(*packet);
  // What is wrong with the file is told by the reader of whole packets, in its words.
  return DecodePacket(platform::ReadWholeFile(path), path);
}

Packet DecodePacket(std::string_view bytes, const std::string& sourceName) {
  return Decode(bytes, sourceName, true).packet;
}

PacketPrefix DecodePacketPrefix(std::string_view bytes, const std::string& sourceName) {
  return Decode(bytes, sourceName, false);
}

std::vector<FieldDef> DecodePacketFields(std::string_view bytes, const std::string& sourceName) {
  return Decode(bytes, sourceName, true, true).packet.fields;
}

// --- Writing ---

namespace {

// Encodes the packet into one buffer that is handed to `deliver` whenever the next row would not fit
// in pieceBytes (and at the end); with no limit the buffer is the whole packet and is returned.
std::string Encode(const std::vector<FieldDef>& fields, const RowsInOrder& rows, size_t pieceBytes,
                   const std::function<void(std::string_view)>& deliver) {
  std::string out;
  PutU32(out, kSignature);
  PutU16(out, 1);
  PutU16(out, 0);
  PutU32(out, kHeaderLength);
  PutU16(out, static_cast<uint16_t>(fields.size()));
  PutU32(out, static_cast<uint32_t>(rows.size()));
  PutU32(out, kFlagMetadata | kFlagDataOffset);
  PutU16(out, 0);  // data offset, known once the descriptors are written
  for (const FieldDef& f : fields) {
    // A field made up in code without its stored description still gets a readable one.
    out += f.descriptor.empty() ? Descriptor(f.name, f.valueWidth, f.typeCode, std::string(), 0) : f.descriptor;
  }
  PutU16(out, 0);  // no parameters
  if (out.size() <= 0xFFFF) {
    out[22] = static_cast<char>(out.size() & 0xFF);
    out[23] = static_cast<char>(out.size() >> 8);
  } else {
    // The offset does not fit its 16 bits: readers then find the rows after the parameters.
    SetU32(out, 18, kFlagMetadata);
  }

  // The buffer is sized once and the rows written into their place in one pass: a million
  // contacts make a packet of 200 MiB, which grown piece by piece would be copied again and again
  // and held twice. The size comes from the rows' lengths alone, without a look inside them: a
  // row never takes more than its status, its null flags, every field's length prefix or fixed
  // width, and its value bytes; the little that is left over is cut off at the end.
  const size_t fieldCount = fields.size();
  const size_t flagBytes = (fieldCount + 3) / 4;
  const size_t tableBytes = (fieldCount + 1) * 4;
  size_t widths = 0;
  for (const FieldDef& f : fields) widths += f.valueWidth;
  size_t total = out.size();
  for (size_t r = 0; r < rows.size(); ++r) total += 1 + flagBytes + widths + (rows[r].size() - tableBytes);
  // In pieces the buffer holds the head and then as many rows as fit; it grows only for a row
  // longer than a piece.
  if (pieceBytes < total) total = std::max(pieceBytes, out.size());
  // What the loop needs of each field, side by side, rather than spread over the descriptors.
  struct Layout {
    uint32_t width;      // length prefix or fixed width
    bool varying;
    uint64_t maxLength;  // varying: the longest value the prefix can describe
  };
  std::vector<Layout> layout;
  layout.reserve(fieldCount);
  for (const FieldDef& f : fields) layout.push_back({f.valueWidth, f.IsVarying(), f.MaxVaryingLength()});
  size_t at = out.size();
  out.resize(total);
  char* p = out.data();
  size_t done = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string& row = rows[r];
    if ((++done & 0xFFFF) == 0) platform::ReportProgress(done, rows.size());
    if (pieceBytes != kWhole) {
      const size_t most = 1 + flagBytes + widths + (row.size() - tableBytes);
      if (at + most > out.size()) {
        deliver(std::string_view(p, at));
        at = 0;
        if (most > out.size()) out.resize(most);
        p = out.data();
      }
    }
    p[at++] = 0;  // status: an unchanged row
    char* flags = p + at;
    std::memset(flags, 0, flagBytes);
    at += flagBytes;
    const char* table = row.data();
    uint32_t begin = GetU32(table) & ~Row::kUnset;
    for (size_t i = 0; i < fieldCount; ++i) {
      const uint32_t end = GetU32(table + (i + 1) * 4);
      if (end & Row::kUnset) {
        flags[i / 4] = static_cast<char>(flags[i / 4] | (1 << ((i % 4) * 2)));
        continue;
      }
      const Layout& f = layout[i];
      const size_t length = end - begin;
      if (f.varying) {
        // The store never holds a longer value; refusing here keeps a broken one out of a file.
        if (length > f.maxLength)
          throw platform::Error(Gb(u8"字段 \"") + fields[i].name + Gb(u8"\" 的值过长，无法保存"));
        if (f.width == 1) {
          p[at++] = static_cast<char>(length);
        } else {
          for (size_t k = 0; k < f.width; ++k) p[at++] = static_cast<char>((length >> (8 * k)) & 0xFF);
        }
        std::memcpy(p + at, row.data() + begin, length);
        at += length;
      } else {
        // A fixed value shorter than its width (never from the store) is padded with zeros.
        const size_t copied = std::min<size_t>(length, f.width);
        std::memcpy(p + at, row.data() + begin, copied);
        std::memset(p + at + copied, 0, f.width - copied);
        at += f.width;
      }
      begin = end;
    }
  }
  out.resize(at);
  if (pieceBytes == kWhole) return out;
  deliver(out);
  return std::string();
}

}  // namespace

std::string EncodePacket(const std::vector<FieldDef>& fields, const RowsInOrder& rows) {
  return Encode(fields, rows, kWhole, nullptr);
}

std::string EncodePacket(const std::vector<FieldDef>& fields, const std::vector<std::string>& rows) {
  return EncodePacket(fields, RowsInOrder(rows));
}

void EncodePacketInPieces(const std::vector<FieldDef>& fields, const RowsInOrder& rows,
                          const std::function<void(std::string_view)>& deliver) {
  Encode(fields, rows, size_t{4} << 20, deliver);
}

void EncodePacketInPieces(const std::vector<FieldDef>& fields, const std::vector<std::string>& rows,
                          const std::function<void(std::string_view)>& deliver) {
  EncodePacketInPieces(fields, RowsInOrder(rows), deliver);
}

}  // namespace data
