// The close rewrites the data file with every value as it reads back from its text form. The
// store makes that trip on its records where they lie, touching only what the trip changes; these
// tests hold it to the slow way, which copies every field as text into a second store, on the
// engine's own sample packets and on generated contacts whose date-times carry fractions.

#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "contactgen.h"
#include "contactschema.h"
#include "datafile.h"
#include "error.h"
#include "fieldtext.h"
#include "filesystem.h"
#include "programfiles.h"
#include "recordstore.h"
#include "testsupport.h"
#include "upkeep.h"

using namespace data;
using testsupport::Gb;

namespace {

// Lays the double's bit pattern out lowest byte first, whatever the host's byte order, as the
// stored form these tests give date-time and float fields.
std::string StoreDouble(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof d);
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

// Keeps the low width bytes of v, lowest first, and drops any higher bits: Little(0x8000, 2) gives
// the bytes 00 80.
std::string Little(uint64_t v, size_t width) {
  std::string out(width, '\0');
  for (size_t i = 0; i < width; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// What the slow way makes of a value: "unset", "error", or the bytes.
std::string SlowTrip(const FieldDef& field, std::string_view value) {
  // The "=" prefix keeps a set but empty value ("=") apart from "unset", and both apart from
  // "error", so the two trips compare as plain strings.
  try {
    const auto back = TextToValue(field, ValueToText(field, value));
    // An empty optional from TextToValue counts as the value coming back unset.
    return back ? "=" + *back : "unset";
  } catch (const platform::Error&) {
    return "error";
  }
}

// Puts TripThroughText's answer into SlowTrip's shapes: Unchanged means the stored bytes already
// are what the text gives back, so the input itself is the result, while Changed hands the new
// bytes back through changed.
std::string FastTrip(const FieldDef& field, std::string_view value) {
  try {
    std::string changed;
    switch (TripThroughText(field, value, changed)) {
      case TextTrip::Unchanged:
        return "=" + std::string(value);
      case TextTrip::Changed:
        return "=" + changed;
      case TextTrip::Unset:
        return "unset";
    }
  } catch (const platform::Error&) {
    return "error";
  }
  // Reached only if the switch returns nothing; "?" matches no SlowTrip result, so such an outcome
  // fails the comparison.
  return "?";
}

// The store's records copied field by field as text into a store of the same fields, and that
// store's packet: the trip the close has always made.
std::string PacketThroughText(RecordStore& store) {
  RecordStore copy;
  // The copy gets the same field definitions, so index f names the same field in both stores.
  copy.CreateDataSet(store.FieldDefs());
  // One text per field, reused across rows; every entry is overwritten before each append, so no
  // value leaks from one row into the next.
  std::vector<std::string> texts(store.FieldCount());
  for (size_t row = 0; row < static_cast<size_t>(store.RecordCount()); ++row) {
    for (size_t f = 0; f < store.FieldCount(); ++f) texts[f] = store.TextAt(row, f);
    copy.AppendRecordFromTexts(texts);
  }
  return copy.SaveToBytes();
}

// The close as it was first written, step by step through the scratch store: the reference for
// what the files hold afterwards.
void CompactTheSlowWay(RecordStore& store, RecordStore& scratch, const std::string& programDir) {
  // The scope lives until the function returns, so it covers every step below, the reloads and the
  // Locate included.
  ControlsDisabledScope suspended(store);
  const std::string dataFile = InProgramDirectory(programDir, kDataFileName);
  const std::string scratchFile = InProgramDirectory(programDir, kScratchFileName);
  // Closing first lets scratch be reloaded or recreated from nothing, whatever an earlier close
  // left in it.
  scratch.Close();
  // With a data file on disk, scratch takes that file's fields in that file's order and then drops
  // its records; without one, it takes the store's fields.
  if (platform::FileExists(dataFile)) {
    scratch.LoadFromFile(dataFile);
    scratch.EmptyDataSet();
  } else {
    scratch.CreateDataSet(store.FieldDefs());
  }
  // Read before the loop moves the cursor, so the Locate at the end can return to this record.
  const std::string name = store.FieldByName(kFieldName).AsString();
  store.First();
  // Sized by scratch, and each value goes to the index of the same-named field in scratch, so a
  // data file whose fields come in another order still gets every value in its own column.
  std::vector<std::string> texts(scratch.FieldCount());
  for (int i = 0, count = store.RecordCount(); i < count; ++i) {
    for (size_t f = 0; f < store.FieldCount(); ++f)
      texts[scratch.FieldByName(store.FieldName(f)).Index()] = store.Fields(f).AsString();
    scratch.AppendRecordFromTexts(texts);
    store.Next();
  }
  // The scratch file gets the records as text made them. The store then reloads from it and writes
  // the data file, so afterwards the data file, the scratch file and the store hold one packet.
  platform::WriteFileAtomic(scratchFile, scratch.SaveToBytes());
  store.LoadFromFile(scratchFile);
  store.SaveToFile(dataFile);
  store.Locate(kFieldName, {name});
}

}  // namespace

TEST(TextTrip, AgreesWithTheTextFormForEveryKindOfValue) {
  // Milliseconds in a day, the unit of the stored date-times: day - 1 is the last millisecond of
  // the first day, and day - 0.5 sits half a millisecond before the second.
  const double day = 86400000.0;
  // The first millisecond after 9999-12-31. end itself and the values above it lie past what the
  // text can show, while end - 0.25 and nextafter(end, 0) sit just below it.
  const double end = (DayNumber(9999, 12, 31) + 1.0) * day;
  const double noon = DateTimeValue(2001, 5, 4, 12, 0, 0, 0);
  std::vector<std::pair<FieldDef, std::string>> cases;
  const FieldDef dateTime = MakeDateTimeField("d");
  for (const double v : {noon,
                         noon + 500,
                         noon + 999,
                         noon + 0.4,
                         noon + 0.5,
                         noon - 0.5,
                         DateTimeValue(2001, 5, 4, 0, 0, 0, 0),
                         DateTimeValue(2001, 5, 4, 23, 59, 59, 999),
                         day,
                         day - 1,
                         day - 0.5,
                         0.0,
                         -day,
                         end - 1000,
                         end - 1,
                         end - 0.25,
                         end,
                         std::nextafter(end, 0.0),
                         std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(),
                         -0.0})
    cases.emplace_back(dateTime, StoreDouble(v));
  // Width 6: "abcdef" fills the field and "abcdefg" is one byte over. The Gb strings and the value
  // ending in a zero byte test how width and trailing zeros are kept.
  const FieldDef name = MakeStringField("n", 6);
  for (const std::string& v : {std::string(), std::string("abc"), std::string("abcdef"), std::string("abcdefg"),
                               Gb(u8"张三李四"), Gb(u8"张三李"), std::string("ab\0", 3)})
    cases.emplace_back(name, v);
  const FieldDef memo = MakeMemoField("m");
  for (const std::string& v : {std::string(), std::string("line\r\nline"), std::string(" ")})
    cases.emplace_back(memo, v);
  FieldDef integer;
  integer.name = "i";
  integer.type = FieldType::Integer;
  // Two bytes wide, so 0x7FFF and 0x8000 lie on either side of the signed 16-bit limit.
  integer.valueWidth = 2;
  integer.typeCode = 1;
  for (const uint64_t v : {0u, 1u, 0x7FFFu, 0x8000u, 0xFFFFu}) cases.emplace_back(integer, Little(v, 2));
  // The copies keep integer's name and width, and only the type changes; the boolean value 2 is
  // neither 0 nor 1.
  FieldDef boolean = integer;
  boolean.type = FieldType::Boolean;
  boolean.typeCode = 3;
  for (const uint64_t v : {0u, 1u, 2u}) cases.emplace_back(boolean, Little(v, 2));
  FieldDef time = integer;
  time.type = FieldType::Time;
  time.valueWidth = 4;
  time.typeCode = 7;
  // 86400000 is one full day of milliseconds, one past the last time of day.
  for (const uint64_t v : {0u, 45296789u, 86400000u}) cases.emplace_back(time, Little(v, 4));
  FieldDef date = time;
  date.type = FieldType::Date;
  date.typeCode = 6;
  for (const uint64_t v : {1u, 730000u, 0u, 4000000u}) cases.emplace_back(date, Little(v, 4));
  // Copied from dateTime so the float keeps its 8-byte width.
  FieldDef real = dateTime;
  real.type = FieldType::Float;
  real.typeCode = 4;
  for (const double v : {0.1, -0.0, 1e300, std::numeric_limits<double>::quiet_NaN()})
    cases.emplace_back(real, StoreDouble(v));

  // And date-times spread over the whole range the text can show, with and without fractions.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // A whole millisecond in [day, end); every third value (i % 3 == 0) gets 0.000 to 0.999 ms
    // more, e.g. rng() % 1000 == 250 adds 0.25.
    double v = day + static_cast<double>(rng() % static_cast<uint64_t>(end - day));
    if (i % 3 == 0) v += static_cast<double>(rng() % 1000) / 1000.0;
    cases.emplace_back(dateTime, StoreDouble(v));
  }
  // ASSERT stops at the first mismatch, and the message names the field type and the value as
  // text.
  for (const auto& [field, value] : cases) {
    const std::string slow = SlowTrip(field, value);
    ASSERT_EQ(FastTrip(field, value), slow) << FieldTypeName(field.type) << " " << ValueToText(field, value);
  }
}

TEST(TextTrip, TheStoreMatchesACopyAsTextOnTheEnginesSamplePackets) {
  const std::string dir = testsupport::TestDataDir();
  if (dir.empty()) GTEST_SKIP() << "the shared test vectors are not beside the checkout";
  for (const char* name : {"employee", "orders", "custoly", "country", "industry", "vendors"}) {
    SCOPED_TRACE(name);
    RecordStore store;
    store.LoadFromFile(dir + "/datapacket/" + name + ".cds");
    // Kept for the refusal branch, which needs the packet exactly as it was loaded.
    const std::string before = store.SaveToBytes();
    std::string expected;
    // If copying as text throws on some value, the in-place trip must throw as well and leave
    // every byte alone. Otherwise it must report success and give exactly the copy's packet.
    try {
      expected = PacketThroughText(store);
    } catch (const platform::Error&) {
      EXPECT_THROW(store.TripValuesThroughText(), platform::Error);
      EXPECT_EQ(store.SaveToBytes(), before) << "a value that cannot make the trip changes nothing";
      continue;
    }
    ASSERT_TRUE(store.TripValuesThroughText());
    EXPECT_EQ(store.SaveToBytes(), expected);
  }
}

TEST(TextTrip, AValueThatCannotMakeTheTripChangesNoRecord) {
  RecordStore store;
  CreateContactStore(store);
  std::vector<std::string> texts(store.FieldCount());
  const size_t birth = *store.FindField(kFieldBirthDate);
  texts[*store.FindField(kFieldName)] = "a";
  // Record a's half second would change on the trip, so unchanged bytes at the end show nothing
  // was written before the failure.
  texts[birth] = "2001-05-04 10:20:30.500";
  store.AppendRecordFromTexts(texts);
  // A date-time after the year 9999, as only a foreign file could hold it.
  Row::Builder builder(store.FieldCount());
  // Stored bytes go in directly, past the text path, which is how a value that text cannot produce
  // gets into a record; every other field stays unset.
  for (size_t f = 0; f < store.FieldCount(); ++f) {
    if (f == *store.FindField(kFieldName))
      builder.Add("b");
    else if (f == birth)
      builder.Add(StoreDouble(1e20));
    else
      builder.AddUnset();
  }
  RecordStore holder;
  // Encoding the built row and loading it gives a store that InsertRecordsFrom can take the record
  // from.
  holder.LoadFromBytes(EncodePacket(store.FieldDefs(), {builder.Take()}), "x");
  store.InsertRecordsFrom(holder);
  const std::string before = store.SaveToBytes();
  EXPECT_THROW(store.TripValuesThroughText(), platform::Error);
  EXPECT_EQ(store.SaveToBytes(), before);
}

class Compaction : public ::testing::Test {
 protected:
  // Two program directories with the same data file, one closed each way.
  struct Program {
    std::string dir;
    RecordStore store;
    RecordStore scratch;
  };
  testsupport::TempDir temp_;

  void Prepare(Program& p, const std::string& name, const std::optional<std::string>& dataFile) {
    // The name makes each program and case a directory of its own, so no two share files.
    p.dir = temp_.Path() + name + "/";
    EnsureProgramFiles(p.dir);
    const std::string path = InProgramDirectory(p.dir, kDataFileName);
    if (dataFile) {
      platform::WriteFileAtomic(path, *dataFile);
      // Set before loading, so the records come in ordered by name.
      p.store.SetIndexFieldNames(kFieldName);
      p.store.LoadFromFile(path);
    }
    // Set even when no data file was written, so the close still knows where the data file goes.
    p.store.SetFileName(path);
  }

  static std::string Bytes(const Program& p, const std::string& file) {
    const std::string path = InProgramDirectory(p.dir, file);
    // "(none)" stands for a missing file: both missing compare equal, and missing against present
    // fails.
    return platform::FileExists(path) ? testsupport::ReadBytes(path) : std::string("(none)");
  }
};

TEST_F(Compaction, WritesWhatTheCopyAsTextWrites) {
  // Generated contacts, every tenth born at a time with a fraction of a second.
  const tools::GeneratedContacts contacts = tools::GenerateContacts(3000);
  RecordStore generated;
  tools::FillStore(generated, contacts);
  const size_t birth = *generated.FindField(kFieldBirthDate);
  const size_t spouseBirth = *generated.FindField(kFieldSpouseBirthDate);
  generated.First();
  // i counts from zero and SetRecNo from one. For i = 20 the birth date becomes "1970-03-15
  // 08:30:15.120" and, since 20 % 20 == 0, the spouse's date is set too.
  for (int i = 0; i < generated.RecordCount(); i += 10) {
    generated.SetRecNo(i + 1);
    generated.Edit();
    generated.Fields(birth).SetAsString("1970-0" + std::to_string(1 + i % 9) + "-15 08:30:15." +
                                        std::to_string(100 + i % 900));
    if (i % 20 == 0) generated.Fields(spouseBirth).SetAsString("1971-01-01 00:00:00.001");
    generated.Post();
  }
  const std::string withFractions = generated.SaveToBytes();

  // A name longer than its field, as only a foreign file holds it: the trip cuts the key, and
  // with it the order may change.
  std::string overlong;
  {
    RecordStore wide;
    std::vector<FieldDef> fields = ContactFields();
    // Widened to 60 so the long names can go in through text.
    fields[*generated.FindField(kFieldName)] = MakeStringField(kFieldName, 60);
    wide.CreateDataSet(fields);
    std::vector<std::string> texts(fields.size());
    // 41, 31 and 1 bytes. The second sorts before the first, since at byte 30 'a' comes before
    // 'b'. Cut to 30 bytes, both become the same run of 'b's.
    for (const std::string& name : {std::string(40, 'b') + "z", std::string(30, 'b') + "a", std::string("c")}) {
      texts[*generated.FindField(kFieldName)] = name;
      texts[birth] = "1980-01-01 01:01:01.5";
      wide.AppendRecordFromTexts(texts);
    }
    RecordStore rows;
    rows.LoadFromBytes(wide.SaveToBytes(), "wide");
    std::vector<std::string> raw;
    for (size_t r = 0; r < 3; ++r) {
      Row::Builder b(fields.size());
      for (size_t f = 0; f < fields.size(); ++f)
        if (rows.IsSetAt(r, f)) {
          const std::string text = rows.TextAt(r, f);
          b.Add(f == birth ? *TextToValue(fields[f], text) : text);
        } else {
          b.AddUnset();
        }
      raw.push_back(b.Take());
    }
    overlong = EncodePacket(ContactFields(), raw);  // declared 30 bytes wide
  }

  // The data file's fields in another order: the copy takes the file's.
  std::string reordered;
  {
    std::vector<FieldDef> fields = ContactFields();
    // Swaps the first and seventh fields; the file holds no records.
    std::swap(fields[0], fields[6]);
    RecordStore other;
    other.CreateDataSet(fields);
    reordered = other.SaveToBytes();
  }

  struct Case {
    const char* what;
    std::optional<std::string> dataFile;       // nullopt: none, the store starts empty
    std::optional<std::string> onDiskAtClose;  // replaces the data file just before the close
    bool edit;                                 // an unsaved change with a fraction, the record left open
  } cases[] = {
      {"fractions in the data file", withFractions, std::nullopt, false},
      {"an unsaved edit left open", withFractions, std::nullopt, true},
      {"no data file", std::nullopt, std::nullopt, false},
      {"a name longer than its field", overlong, std::nullopt, false},
      {"the data file's fields in another order", withFractions, reordered, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program fast, slow;
    Prepare(fast, std::string("fast-") + c.what, c.dataFile);
    Prepare(slow, std::string("slow-") + c.what, c.dataFile);
    for (Program* p : {&fast, &slow}) {
      // Only the "no data file" case reaches here, since Prepare loaded nothing.
      if (!p->store.Active()) CreateContactStore(p->store);
      // The middle record: 1500 of 3000, 1 of the three overlong rows, and 0 in an empty store.
      p->store.SetRecNo(p->store.RecordCount() / 2);
      if (c.edit) {
        p->store.Edit();
        p->store.FieldByName(kFieldBirthDate).SetAsString("2002-02-02 02:02:02.202");
      }
      // Written after the store loaded, so only the close sees the reordered file.
      if (c.onDiskAtClose) platform::WriteFileAtomic(InProgramDirectory(p->dir, kDataFileName), *c.onDiskAtClose);
    }
    // An empty result means there was nothing to tell the user.
    EXPECT_TRUE(CompactDataFile(fast.store, fast.scratch, fast.dir).empty());
    CompactTheSlowWay(slow.store, slow.scratch, slow.dir);
    // The fast close must leave both files, the store's packet, its position and its current name
    // as the slow close leaves them.
    EXPECT_EQ(Bytes(fast, kDataFileName), Bytes(slow, kDataFileName));
    EXPECT_EQ(Bytes(fast, kScratchFileName), Bytes(slow, kScratchFileName));
    EXPECT_EQ(fast.store.SaveToBytes(), slow.store.SaveToBytes()) << "the store holds what the files hold";
    EXPECT_EQ(fast.store.RecNo(), slow.store.RecNo());
    EXPECT_EQ(fast.store.FieldByName(kFieldName).AsString(), slow.store.FieldByName(kFieldName).AsString());
    // Any open edit must have been posted, leaving the store browsing.
    EXPECT_FALSE(fast.store.HasUnsavedChanges());
    EXPECT_EQ(fast.store.GetState(), RecordStore::State::Browse);
  }
}

TEST_F(Compaction, AFailedDataFileWriteKeepsTheRecordsForTheNextTry) {
  RecordStore source;
  CreateContactStore(source);
  for (const char* name : {"a", "b", "c"}) {
    source.Append();
    source.FieldByName(kFieldName).SetAsString(name);
    source.FieldByName(kFieldBirthDate).SetAsString("1999-09-09 09:09:09.999");
    source.Post();
  }
  Program p;
  Prepare(p, "failing", source.SaveToBytes());
  // The edit is left open on "b", so a failed close has to keep both the change and the position.
  p.store.Locate(kFieldName, {"b"});
  p.store.Edit();
  p.store.FieldByName(kFieldPhone).SetAsString("123");
  const std::string dataFile = InProgramDirectory(p.dir, kDataFileName);
  const std::string before = testsupport::ReadBytes(dataFile);
  // Every write to the data file fails as read-only until ClearFaults.
  platform::InjectFault(dataFile, platform::FaultOn::Write, platform::ErrorCause::ReadOnly);
  EXPECT_THROW(CompactDataFile(p.store, p.scratch, p.dir), platform::Error);
  platform::ClearFaults();
  EXPECT_EQ(testsupport::ReadBytes(dataFile), before);
  EXPECT_TRUE(p.store.HasUnsavedChanges());
  EXPECT_EQ(p.store.FieldByName(kFieldName).AsString(), "b") << "on the person the user was on";
  EXPECT_EQ(p.store.FieldByName(kFieldPhone).AsString(), "123");
  // Tried again, the records and their edit reach both files.
  EXPECT_TRUE(CompactDataFile(p.store, p.scratch, p.dir).empty());
  EXPECT_EQ(testsupport::ReadBytes(dataFile), testsupport::ReadBytes(InProgramDirectory(p.dir, kScratchFileName)));
  RecordStore back;
  back.LoadFromFile(dataFile);
  EXPECT_EQ(back.RecordCount(), 3);
  EXPECT_EQ(back.TextAt(1, *back.FindField(kFieldPhone)), "123");
  // The text read back shows whole seconds; the .999 set in the source no longer appears.
  EXPECT_EQ(back.TextAt(1, *back.FindField(kFieldBirthDate)), "1999-09-09 09:09:09");
}

TEST_F(Compaction, TheDataFileGetsTheRecordsWhateverBecomesOfTheScratchFile) {
  // The data file is written from the scratch file's bytes; when that file cannot be written or
  // read back, the records are written from the store instead, and come out the same.
  RecordStore source;
  CreateContactStore(source);
  for (const char* name : {"a", "b"}) {
    source.Append();
    source.FieldByName(kFieldName).SetAsString(name);
    source.FieldByName(kFieldBirthDate).SetAsString("1999-09-09 09:09:09.999");
    source.Post();
  }
  struct Case {
    const char* what;
    bool inject;
    platform::FaultOn on;
    platform::ErrorCause cause;
    size_t failures;  // told to the user: only a scratch file that could not be written
  } cases[] = {
      {"nothing goes wrong", false, platform::FaultOn::Read, platform::ErrorCause::Other, 0},
      {"the scratch file cannot be written", true, platform::FaultOn::Write, platform::ErrorCause::DiskFull, 1},
      {"the scratch file cannot be opened again", true, platform::FaultOn::Read,
       platform::ErrorCause::PermissionDenied, 0},
      {"reading the scratch file back fails", true, platform::FaultOn::Read, platform::ErrorCause::Other, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p;
    Prepare(p, c.what, source.SaveToBytes());
    p.store.Locate(kFieldName, {"b"});
    p.store.Edit();
    p.store.FieldByName(kFieldPhone).SetAsString("123");
    const std::string scratchFile = InProgramDirectory(p.dir, kScratchFileName);
    // Only the scratch file is made to fail; the data file always stays writable.
    if (c.inject) platform::InjectFault(scratchFile, c.on, c.cause);
    // Only a failed scratch write is counted; read failures are absorbed by writing from the
    // store.
    EXPECT_EQ(CompactDataFile(p.store, p.scratch, p.dir).size(), c.failures);
    platform::ClearFaults();
    EXPECT_FALSE(p.store.HasUnsavedChanges());
    const std::string written = testsupport::ReadBytes(InProgramDirectory(p.dir, kDataFileName));
    // Whatever happened to the scratch file, the data file and the store agree.
    EXPECT_EQ(written, p.store.SaveToBytes());
    RecordStore back;
    back.LoadFromBytes(written, "back");
    ASSERT_EQ(back.RecordCount(), 2);
    EXPECT_EQ(back.TextAt(1, *back.FindField(kFieldPhone)), "123");
    EXPECT_EQ(back.TextAt(1, *back.FindField(kFieldBirthDate)), "1999-09-09 09:09:09");
    // The first case also has on == Read, so this check runs when nothing fails as well.
    if (c.on == platform::FaultOn::Read) {
      EXPECT_EQ(testsupport::ReadBytes(scratchFile), written);
    }
  }
}

TEST(ReadWholeFile, ReadsAFileWhoseSizeTheSystemDoesNotGive) {
  // /proc files say they are empty and still have content: the read goes on to the end.
  const std::string status = platform::ReadWholeFile("/proc/self/status");
  EXPECT_NE(status.find("VmRSS"), std::string::npos);
  testsupport::TempDir dir;
  const std::string path = dir.Path() + "big";
  // 3,000,007 bytes; every 4099th byte takes i % 251, so a chunk read out of place or twice shows
  // up as a mismatch.
  std::string bytes(3 * 1000 * 1000 + 7, 'x');
  for (size_t i = 0; i < bytes.size(); i += 4099) bytes[i] = static_cast<char>(i % 251);
  platform::WriteFileAtomic(path, bytes);
  EXPECT_EQ(platform::ReadWholeFile(path), bytes);
  // An empty file reads back as empty, not as an error.
  platform::WriteFileAtomic(path, "");
  EXPECT_EQ(platform::ReadWholeFile(path), "");
}
