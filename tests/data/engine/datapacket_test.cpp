/*
 * Tests the packet reader and writer against hand-built bytes. Descriptors and rows are made with
 * the packetbytes helpers; DecodePacket or RecordStore reads them; EncodePacket or SaveToBytes
 * writes them back for byte comparison. The tests cover the contact template, change-log statuses,
 * parameters of several shapes, broken and cut packets (which must be refused with the file's
 * name), descriptors kept unchanged through a load and save, headers too large for a 16-bit
 * offset, every field type, and reading a file in pieces against reading it whole.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "contactschema.h"
#include "datapacket.h"
#include "error.h"
#include "fieldtext.h"
#include "packetbytes.h"
#include "recordstore.h"
#include "testsupport.h"

using namespace data;
using namespace enginetest;
using testsupport::Gb;

namespace {

// The empty contact store exactly as the old program's window definition carries it, written out
// from the field table: 24-byte header, 22 descriptors, a 2-byte zero.
std::string ExpectedTemplate() {
  struct F { const char8_t* name; int kind; uint16_t size; };  // kind 0 string, 1 date-time, 2 memo
  const F fields[] = {
      {u8"姓名", 0, 30},     {u8"性别", 0, 4},       {u8"配偶", 0, 30},     {u8"类别", 0, 10},
      {u8"出生日期", 1, 0},  {u8"配偶出生日期", 1, 0}, {u8"电话", 0, 50},     {u8"住址", 0, 50},
      {u8"职业", 0, 26},     {u8"收入", 0, 50},       {u8"婚否", 0, 4},      {u8"学历", 0, 20},
      {u8"爱好", 0, 40},     {u8"关系", 0, 20},       {u8"介绍人", 0, 20},   {u8"高级主任", 0, 20},
      {u8"需求点", 0, 50},   {u8"准备销售", 0, 50},   {u8"已经使用", 0, 100}, {u8"反馈", 2, 0},
      {u8"跟进记录", 2, 0},  {u8"备注", 2, 0},
  };
  // The header's layout follows the positions the broken-packet cases overwrite: header length at
  // byte 8, field count at 12, row count at 14, flags at 18, data offset at 22.
  std::string o;
  U32(o, 0xBDE01996u);
  U16(o, 1);
  U16(o, 0);
  U32(o, 24);
  U16(o, 22);
  U32(o, 0);
  // Flags 3; per a later test, clearing flag 2 makes readers look for the rows right after the
  // parameters.
  U32(o, 3);
  // 605 is the whole template's length, as the first test asserts, so the data offset points to
  // the end of a packet with no rows.
  U16(o, 605);
  for (const F& f : fields) {
    if (f.kind == 0) o += Descriptor(Gb(f.name), 1, 0x49, WidthProperty(f.size), 1);
    if (f.kind == 1) o += Descriptor(Gb(f.name), 8, 0x08);
    if (f.kind == 2) o += Descriptor(Gb(f.name), 4, 0x4B, SubtypeProperty("Text"), 1);
  }
  U16(o, 0);
  return o;
}

// Returns the error's message, or "(no error)" when f returns normally, so a missing refusal shows
// up in a string comparison.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.Message();
  }
  return "(no error)";
}

// A small valid packet: an i4, a string of size 10, a memo; two rows, the second with unset values.
std::string SmallPacket() {
  std::string row1;
  // First row: id 7, "abc" in s, and a 4-byte length of 5 before the memo's "hello".
  UN(row1, 7, 4);
  row1 += Str1("abc");
  UN(row1, 5, 4);
  row1 += "hello";
  std::string row2;
  UN(row2, 8, 4);
  // The second row holds only its id; its flag byte marks s and m unset, as the round-trip test
  // checks.
  return PacketBytes({Descriptor("id", 4, 1), Descriptor("s", 1, 0x49, WidthProperty(10), 1),
                 Descriptor("m", 4, 0x4B, SubtypeProperty("Text"), 1)},
                {{0, std::string(1, '\0'), row1}, {0, std::string(1, '\x14'), row2}});
}

}  // namespace

TEST(DataPacket, EmptyContactStoreIsTheTemplate) {
  const std::string expected = ExpectedTemplate();
  // Guards the hand-written table before it is compared with the engine's output.
  ASSERT_EQ(expected.size(), 605u);
  // Hex strings give a readable diff at the first byte that differs.
  EXPECT_EQ(testsupport::Hex(EmptyContactPacket()), testsupport::Hex(expected));

  RecordStore store;
  CreateContactStore(store);
  EXPECT_EQ(testsupport::Hex(store.SaveToBytes()), testsupport::Hex(expected));
}

TEST(DataPacket, ReadsTheTemplateAsTheContactSchema) {
  const Packet p = DecodePacket(ExpectedTemplate(), "t.cds");
  ASSERT_EQ(p.fields.size(), 22u);
  EXPECT_TRUE(p.rows.empty());
  const std::vector<FieldDef>& contact = ContactFields();
  for (size_t i = 0; i < 22; ++i) {
    EXPECT_EQ(p.fields[i].name, contact[i].name);
    EXPECT_EQ(p.fields[i].type, contact[i].type);
    EXPECT_EQ(p.fields[i].size, contact[i].size);
    EXPECT_EQ(p.fields[i].descriptor, contact[i].descriptor);
  }
  EXPECT_EQ(p.fields[0].size, 30);
  EXPECT_EQ(p.fields[18].size, 100);
  EXPECT_EQ(p.fields[19].type, FieldType::Memo);
}

TEST(DataPacket, ChangeLogRowsLeaveOnlyTheCurrentVersions) {
  // One field; statuses as an engine leaves them when saved with unmerged changes.
  struct Case { uint8_t status; const char* value; bool isRecord; };
  const Case cases[] = {
      {0x00, "unchanged", true},   {0x01, "original of modified", false},
      {0x08, "modified", true},    {0x04, "inserted", true},
      {0x02, "deleted", false},    {0x06, "inserted then deleted", false},
      {0x20, "unused slot", false}, {0x40, "detail updates", true},
      {0x09, "original and modified", false}, {0x0C, "inserted and modified", true},
  };
  std::vector<HandRow> rows;
  std::vector<std::string> expected;
  // Rows are kept exactly when isRecord is set, in their original order: 0x0C stays while 0x09 is
  // dropped.
  for (const Case& c : cases) {
    rows.push_back({c.status, std::string(1, '\0'), Str1(c.value)});
    if (c.isRecord) expected.push_back(c.value);
  }
  const Packet p = DecodePacket(PacketBytes({Descriptor("v", 1, 0x49, WidthProperty(40), 1)}, rows), "log.cds");
  ASSERT_EQ(p.rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Row::Value(p.rows[i], 0), expected[i]);
}

TEST(DataPacket, SkipsParametersOfEveryShape) {
  std::string params;
  // LCID: fixed i4.
  U8(params, 4); params += "LCID"; U16(params, 4); U16(params, 1); U32(params, 2057);
  // DEFAULT_ORDER: array of u16.
  U8(params, 13); params += "DEFAULT_ORDER"; U16(params, 2); U16(params, 0x82); U32(params, 2); U16(params, 1); U16(params, 2);
  // CHANGE_LOG: array of i32 triples.
  U8(params, 10); params += "CHANGE_LOG"; U16(params, 4); U16(params, 0x81); U32(params, 3);
  U32(params, 1); U32(params, 0); U32(params, 4);
  // An unknown varying parameter.
  U8(params, 3); params += "XYZ"; U16(params, 2); U16(params, 0x49); U16(params, 3); params += "abc";
  const std::string bytes = PacketBytes({Descriptor("v", 1, 0x49, WidthProperty(10), 1)},
                                   {{0, std::string(1, '\0'), Str1("x")}}, params, 4);
  const Packet p = DecodePacket(bytes, "p.cds");
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_EQ(Row::Value(p.rows[0], 0), "x");

  // Without flag 2 the rows follow the parameters.
  std::string noOffset = bytes;
  // Byte 18 is the low byte of the flags, so 1 clears flag 2, and the data offset at 22 is zeroed.
  noOffset[18] = 1;
  noOffset[22] = noOffset[23] = 0;
  EXPECT_EQ(Row::Value(DecodePacket(noOffset, "p.cds").rows.at(0), 0), "x");
}

TEST(DataPacket, StringsDropTrailingZeros) {
  const Packet p = DecodePacket(
      PacketBytes({Descriptor("s", 1, 0x49, WidthProperty(10), 1)}, {{0, std::string(1, '\0'), Str1(std::string("ab\0\0", 4))}}),
      "z.cds");
  EXPECT_EQ(Row::Value(p.rows.at(0), 0), "ab");
}

TEST(DataPacket, RefusesBrokenPacketsNamingTheFile) {
  const std::string good = SmallPacket();
  // Overwrites bytes in place, keeping the packet's length, so each case breaks exactly one field.
  auto with = [&](size_t at, std::string bytes) {
    std::string p = good;
    p.replace(at, bytes.size(), bytes);
    return p;
  };
  auto u32 = [](uint32_t v) { std::string o; U32(o, v); return o; };
  auto u16 = [](uint16_t v) { std::string o; U16(o, v); return o; };
  const size_t firstDescriptor = 24;
  struct Case { const char* what; std::string bytes; };
  const Case cases[] = {
      {"empty file", ""},
      {"three bytes", good.substr(0, 3)},
      {"wrong signature", with(0, u32(0x12345678))},
      {"text file", "hello, this is not a data packet"},
      {"header cut short", good.substr(0, 20)},
      {"header length too small", with(8, u32(8))},
      {"header length past the end", with(8, u32(100000))},
      {"more fields than described", with(12, u16(200))},
      {"descriptor name past the end", with(firstDescriptor, std::string(1, '\xFF'))},
      {"BCD field", PacketBytes({Descriptor("b", 34, 5)}, {})},
      {"nested field", PacketBytes({Descriptor("n", 4, 12)}, {})},
      {"unknown base type", PacketBytes({Descriptor("u", 4, 63)}, {})},
      {"array field", PacketBytes({Descriptor("a", 4, 0x81)}, {})},
      {"date-time of width 4", PacketBytes({Descriptor("d", 4, 8)}, {})},
      {"integer of width 3", PacketBytes({Descriptor("i", 3, 1)}, {})},
      {"string without the varying bit", PacketBytes({Descriptor("s", 1, 0x09)}, {})},
      {"string with a 3-byte prefix", PacketBytes({Descriptor("s", 3, 0x49)}, {})},
      {"property past the end", PacketBytes({Descriptor("s", 1, 0x49, "", 5)}, {})},
      {"huge property array",
       PacketBytes({Descriptor("s", 1, 0x49, std::string("\x01P\x04\x00\x81\x00\xFF\xFF\xFF\x7F", 10), 1)}, {})},
      {"negative property array",
       PacketBytes({Descriptor("s", 1, 0x49, std::string("\x01P\x04\x00\x81\x00\xFF\xFF\xFF\xFF", 10), 1)}, {})},
      {"row count far beyond the data", with(14, u32(0xFFFFFFFF))},
      {"one row too many", with(14, u32(3))},
      {"data offset past the end", with(22, u16(0xFFFF))},
      {"row value past the end", good.substr(0, good.size() - 2)},
      {"memo length past the end",
       PacketBytes({Descriptor("m", 4, 0x4B)}, {{0, std::string(1, '\0'), u32(0x7FFFFFF0) + "abc"}})},
      {"memo length beyond a signed length",
       PacketBytes({Descriptor("m", 4, 0x4B)}, {{0, std::string(1, '\0'), u32(0xFFFFFFFF) + "abc"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file name is GB-encoded, and the message must carry it unchanged.
    const std::string message = ErrorOf([&] { DecodePacket(c.bytes, Gb(u8"损坏的文件.cds")); });
    EXPECT_NE(message, "(no error)");
    EXPECT_NE(message.find(Gb(u8"损坏的文件.cds")), std::string::npos) << message;
  }
}

TEST(DataPacket, EveryTruncationFailsCleanly) {
  const std::string good = SmallPacket();
  // The whole packet decodes, so each throw below comes from the cut alone: no proper prefix is a
  // valid packet.
  ASSERT_EQ(DecodePacket(good, "x").rows.size(), 2u);
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_THROW(DecodePacket(good.substr(0, n), "x"), platform::Error);
  }
}

TEST(DataPacket, WritesUnsetValuesAsNullFlagsAndRoundTrips) {
  const Packet p = DecodePacket(SmallPacket(), "x");
  const std::string written = EncodePacket(p.fields, p.rows);
  // No parameters in what we write; otherwise the same bytes.
  EXPECT_EQ(testsupport::Hex(written), testsupport::Hex(SmallPacket()));
  const Packet again = DecodePacket(written, "x");
  ASSERT_EQ(again.rows.size(), 2u);
  // Rows compare equal, unset flags included.
  EXPECT_EQ(again.rows, p.rows);
  EXPECT_FALSE(Row::IsSet(again.rows[1], 1));
  EXPECT_FALSE(Row::IsSet(again.rows[1], 2));
  EXPECT_TRUE(Row::IsSet(again.rows[1], 0));
}

TEST(DataPacket, ForeignDescriptorsAreWrittenBackUnchanged) {
  // Attributes (read-only, required) and a property we do not know travel through a load and save.
  std::string unknownProperty;
  U8(unknownProperty, 6); unknownProperty += "ORIGIN"; U16(unknownProperty, 1); U16(unknownProperty, 0x49);
  U8(unknownProperty, 3); unknownProperty += "x.y";
  const std::string descriptor = Descriptor("Code", 4, 1, SubtypeProperty("Autoinc") + unknownProperty, 2, 6);
  const std::string bytes = PacketBytes({descriptor}, {{0, std::string(1, '\0'), std::string("\x05\0\0\0", 4)}});
  RecordStore store;
  store.LoadFromBytes(bytes, "f.cds");
  EXPECT_EQ(store.FieldByName("code").AsString(), "5");
  // The attributes and the unknown ORIGIN property come back byte for byte.
  EXPECT_EQ(testsupport::Hex(store.SaveToBytes()), testsupport::Hex(bytes));
}

// Field descriptors past 64 KiB leave the header's 16-bit data offset no room: the packet then
// says it has no offset, and readers find the rows right after the parameters. An offset flag
// with the offset cut to its low bits would send them to the wrong bytes.
TEST(DataPacket, AHeaderPastSixtyFourKiBIsWrittenWithoutADataOffset) {
  std::vector<FieldDef> fields;
  // Names of 242 to 244 bytes, so 300 descriptors push the header past 0xFFFF.
  for (int i = 0; i < 300; ++i) fields.push_back(MakeStringField("f" + std::to_string(i) + std::string(240, 'x'), 12));
  const std::string empty = EncodePacket(fields, std::vector<std::string>{});
  ASSERT_GT(empty.size(), 0xFFFFu);
  // Bytes 18 to 23: flags 1 with flag 2 cleared, and a data offset of 0.
  EXPECT_EQ(testsupport::Hex(empty.substr(18, 6)), testsupport::Hex(std::string("\x01\0\0\0\0\0", 6)));

  RecordStore store;
  store.LoadFromBytes(empty, "wide");
  for (const char* text : {"first", "second"}) {
    store.Append();
    store.Fields(0).SetAsString(text);
    // The last field is set too, so a misplaced row start would show in both columns.
    store.Fields(299).SetAsString(std::string(text) + " last");
    store.Post();
  }
  RecordStore again;
  again.LoadFromBytes(store.SaveToBytes(), "written");
  ASSERT_EQ(again.RecordCount(), 2);
  EXPECT_EQ(again.TextAt(0, 0), "first");
  EXPECT_EQ(again.TextAt(0, 299), "first last");
  EXPECT_EQ(again.TextAt(1, 0), "second");
  EXPECT_EQ(again.TextAt(1, 299), "second last");
}

// Inputs that once broke the reader (from fuzzing) must be refused or read, never crash.
TEST(DataPacket, FuzzRegressionsAreHandled) {
  const QDir dir(QStringLiteral(RIVAVARU_FUZZ_REGRESSIONS_DIR));
  const QFileInfoList files = dir.entryInfoList(QDir::Files);
  for (const QFileInfo& file : files) {
    SCOPED_TRACE(file.fileName().toStdString());
    const std::string bytes = testsupport::ReadBytes(publicfunction::ToGb(file.filePath()));
    try {
      RecordStore store;
      store.LoadFromBytes(bytes, "fuzz");
      // Every value is turned to text and the store is saved, so reading and writing both run on
      // whatever loaded.
      for (size_t r = 0; r < static_cast<size_t>(store.RecordCount()); ++r)
        for (size_t f = 0; f < store.FieldCount(); ++f) store.TextAt(r, f);
      store.SaveToBytes();
    } catch (const platform::Error&) {
    }
  }
}

TEST(DataPacket, EveryFieldTypeRoundTripsThroughAStore) {
  struct Column { const char* name; uint16_t width; uint16_t type; std::string props; uint16_t count; const char* text; };
  const Column columns[] = {
      {"i1", 1, 1, "", 0, "-5"},
      {"i2", 2, 1, "", 0, "-300"},
      {"i4", 4, 1, "", 0, "2000000000"},
      {"i8", 8, 1, "", 0, "-9000000000000"},
      {"u2", 2, 2, "", 0, "65535"},
      {"u4", 4, 2, "", 0, "4000000000"},
      {"bool", 2, 3, "", 0, "True"},
      {"float", 8, 4, "", 0, "0.30000000000000004"},
      {"money", 8, 4, SubtypeProperty("Money"), 1, "12.5"},
      {"date", 4, 6, "", 0, "2024-02-29"},
      {"time", 4, 7, "", 0, "23:59:58"},
      {"datetime", 8, 8, "", 0, "1999-12-31 23:59:59"},
      {"string", 1, 0x49, WidthProperty(20), 1, "abc"},
      {"string2", 2, 0x49, WidthProperty(300), 1, "long string field"},
      {"wide", 2, 0x4A, WidthProperty(20), 1, "wide text"},
      {"memo", 4, 0x4B, SubtypeProperty("Text"), 1, "line 1\r\nline 2"},
      {"blob", 4, 0x4B, SubtypeProperty("Graphics"), 1, "\x89PNG\r\n"},
      {"bytes", 2, 0x4B, "", 0, "raw"},
  };
  std::vector<std::string> descriptors;
  // One column per width and type pair, with the text each should read back.
  for (const Column& c : columns) descriptors.push_back(Descriptor(c.name, c.width, c.type, c.props, c.count));
  RecordStore store;
  store.LoadFromBytes(PacketBytes(descriptors, {}), "types");
  store.Append();
  for (const Column& c : columns) store.FieldByName(c.name).SetAsString(c.text);
  store.Post();
  store.Append();  // a second record with nothing set
  store.Post();

  RecordStore again;
  again.LoadFromBytes(store.SaveToBytes(), "written");
  ASSERT_EQ(again.RecordCount(), 2);
  again.First();
  for (const Column& c : columns) {
    EXPECT_EQ(again.FieldByName(c.name).AsString(), c.text) << c.name;
    EXPECT_FALSE(again.IsSetAt(1, again.FieldByName(c.name).Index())) << c.name;
  }
  // Saving the reloaded store gives the same bytes as the first save.
  EXPECT_EQ(again.SaveToBytes(), store.SaveToBytes());
}

// The data file is parsed in pieces as it is read; whatever the file holds, that must come to
// what reading it whole and parsing the bytes gives: the same rows, or the same refusal.
TEST(DataPacket, ReadingAFileInPiecesGivesWhatReadingItWholeGives) {
  testsupport::TempDir dir;
  const std::string path = dir.File("packet.cds");
  // Writes the case's bytes to one path, truncating what the case before left there.
  const auto write = [&](const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
  };
  const auto u32 = [](uint32_t v) { std::string o; U32(o, v); return o; };

  // Rows of every length around the size of a piece, and one memo longer than two pieces, so
  // that rows straddle the ends of pieces and the buffer has to grow for one row.
  std::vector<HandRow> rows;
  for (int i = 0; i < 3000; ++i) {
    std::string data;
    UN(data, static_cast<uint64_t>(i), 4);
    // Memo lengths run from 1000 to 4999; for i = 1, 7919 % 4000 = 3919 gives 4919 bytes.
    const std::string memo(static_cast<size_t>(1000 + (i * 7919) % 4000), static_cast<char>('a' + i % 26));
    data += u32(static_cast<uint32_t>(memo.size())) + memo;
    rows.push_back({0, std::string(1, '\0'), data});
  }
  const std::string huge(9u << 20, 'z');
  // A 9 MiB memo with id 0, put in the middle so rows on both sides are read around it.
  rows.insert(rows.begin() + 1500, HandRow{0, std::string(1, '\0'), std::string(4, '\0') + u32(static_cast<uint32_t>(huge.size())) + huge});
  rows.push_back({0, std::string(1, '\x04'), std::string(4, '\x01')});  // memo unset
  const std::string large =
      PacketBytes({Descriptor("id", 4, 1), Descriptor("m", 4, 0x4B, SubtypeProperty("Text"), 1)}, rows);
  ASSERT_GT(large.size(), 16u << 20);

  // Many short rows to a piece, so that a piece's records are built side by side; every
  // seventh row is deleted, changed or inserted (not a record) and is left out.
  std::vector<HandRow> shortRows;
  for (int i = 0; i < 300000; ++i) {
    std::string data;
    UN(data, static_cast<uint64_t>(i), 4);
    const std::string memo(static_cast<size_t>(i % 13), static_cast<char>('a' + i % 26));
    data += u32(static_cast<uint32_t>(memo.size())) + memo;
    static constexpr uint8_t kNotRecords[] = {0x01, 0x02, 0x20};
    // Every seventh row (i % 7 == 3) takes a status that is not a record, cycling by i % 3: row 3
    // gets 0x01, row 10 gets 0x02, row 17 gets 0x20.
    const uint8_t status = i % 7 == 3 ? kNotRecords[i % 3] : uint8_t{0};
    shortRows.push_back({status, std::string(1, '\0'), data});
  }
  const std::string many =
      PacketBytes({Descriptor("id", 4, 1), Descriptor("m", 4, 0x4B, SubtypeProperty("Text"), 1)}, shortRows);
  ASSERT_GT(many.size(), 4u << 20);  // more than one piece

  const std::string small = SmallPacket();
  struct Case { std::string what; std::string bytes; };
  std::vector<Case> cases = {{"small", small}, {"large", large},
                             {"many short rows", many},
                             {"many short rows, cut inside a row", many.substr(0, many.size() * 2 / 3 + 5)},
                             {"large, cut inside the huge memo", large.substr(0, large.size() / 2)},
                             {"large, cut inside its last row", large.substr(0, large.size() - 3)},
                             {"template", EmptyContactPacket()}};
  // Every prefix of the small packet, each of which must be refused both ways.
  for (size_t n = 0; n < small.size(); ++n) cases.push_back({"small cut at " + std::to_string(n), small.substr(0, n)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.bytes);
    std::optional<Packet> whole;
    const std::string wholeError = ErrorOf([&] { whole = DecodePacket(c.bytes, path); });
    // The same bytes, read from the file in pieces.
    const std::optional<Packet> pieces = TryDecodePacketFile(path);
    ASSERT_EQ(pieces.has_value(), whole.has_value()) << wholeError;
    if (whole) {
      EXPECT_EQ(pieces->rows, whole->rows);
      // Written in pieces, the packet is the one written whole.
      std::string joined;
      size_t count = 0;
      // Counts the pieces and joins them, to compare with the packet encoded in one go.
      EncodePacketInPieces(whole->fields, whole->rows, [&](std::string_view piece) {
        joined += piece;
        ++count;
      });
      EXPECT_EQ(joined, EncodePacket(whole->fields, whole->rows));
      // Only packets over 8 MiB must come in more than two pieces.
      if (c.bytes.size() > (8u << 20)) {
        EXPECT_GT(count, 2u);
      }
      ASSERT_EQ(pieces->fields.size(), whole->fields.size());
      for (size_t f = 0; f < whole->fields.size(); ++f) EXPECT_EQ(pieces->fields[f].descriptor, whole->fields[f].descriptor);
    } else {
      // A refused file must give the same message as the whole bytes, the file name included.
      EXPECT_EQ(ErrorOf([&] { DecodePacketFile(path); }), wholeError);
    }
  }
}
