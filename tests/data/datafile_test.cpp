/*
 * Tests the contact data file layer: keeping hard-linked, time-named backups of the data file and
 * rotating them, picking the newest backup or scratch file that still reads, reading a data file
 * into a record store and telling why it could not, recovering the whole records of a file cut
 * short, and moving a bad file aside. Each test works in a temporary folder and builds its bytes
 * with ContactBytes or ForeignBytes. Faults injected into the file layer are cleared by the
 * fixture's TearDown however a test ends. ThreeContacts measures where a packet's parts end, so
 * the cut tests can place a cut before, inside or after each part.
 */
#include "datafile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "contactschema.h"
#include "datapacket.h"
#include "error.h"
#include "filesystem.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "recordstore.h"
#include "testsupport.h"

using namespace data;
using testsupport::Gb;

namespace {

// Gives the platform's native form of a path, which QFile and the name patterns are matched
// against.
QString Q(const std::string& path) { return platform::NativePath(path); }

// A std::filesystem path, so std::filesystem::equivalent can tell whether two names lead to one
// file.
std::filesystem::path FsPath(const std::string& path) {
  return publicfunction::FileSystemPath(path);
}

// A contact data file's bytes holding records with these names (and nothing else set), as the
// program writes them: ordered by name.
std::string ContactBytes(const std::vector<std::string>& names) {
  RecordStore store;
  CreateContactStore(store);
  for (const std::string& name : names) {
    store.Append();
    store.FieldByName(kFieldName).SetAsString(name);
    store.Post();
  }
  // The bytes come straight from the store, with no file involved.
  return store.SaveToBytes();
}

// Another program's data: a packet without "姓名".
std::string ForeignBytes() {
  // One string field of width 20 and one row make a valid packet that lacks the contact name
  // field.
  const FieldDef field = MakeStringField("Name", 20);
  Row::Builder row(1);
  row.Add("Smith");
  return EncodePacket({field}, {row.Take()});
}

std::vector<std::string> Names(RecordStore& store) {
  std::vector<std::string> names;
  const size_t field = *store.FindField(kFieldName);
  for (int row = 0; row < store.RecordCount(); ++row) names.push_back(store.TextAt(static_cast<size_t>(row), field));
  return names;
}

// An ASSERT failing in this void helper returns only from the helper; the calling test goes on.
void SetModified(const std::string& path, const QDateTime& when) {
  QFile file(Q(path));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

std::string BackupFile(const std::string& programDir, const std::string& name) {
  return InProgramDirectory(programDir, kBackupDirName) + publicfunction::PathSeparator() + name;
}

// Tests that make the file layer fail clear the faults however they end.
class DataFileTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::ClearFaults(); }
  testsupport::TempDir dir_;
  std::string DataFile() const { return dir_.File(kDataFileName); }
};

// --- Backups ---

TEST_F(DataFileTest, BackupIsAHardLinkThatKeepsTheOldBytesThroughTheSave) {
  BackUpDataFile(dir_.Path());  // nothing to keep yet
  EXPECT_TRUE(Backups(dir_.Path()).empty());

  platform::WriteFileAtomic(DataFile(), "first");
  BackUpDataFile(dir_.Path());
  std::vector<std::string> backups = Backups(dir_.Path());
  ASSERT_EQ(backups.size(), 1u);
  const QRegularExpression backupName(QStringLiteral("telvo_data-\\d{8}-\\d{6}(-\\d+)?\\.cds$"));
  EXPECT_TRUE(backupName.match(Q(backups[0])).hasMatch()) << backups[0];
  // equivalent holds only when both names lead to the same file, so the backup is a hard link, not
  // a copy.
  EXPECT_TRUE(std::filesystem::equivalent(FsPath(backups[0]), FsPath(DataFile())));

  // Closing again without a change, and a save that wrote the same bytes, keep no second copy.
  BackUpDataFile(dir_.Path());
  platform::WriteFileAtomic(DataFile(), "first");
  BackUpDataFile(dir_.Path());
  EXPECT_EQ(Backups(dir_.Path()).size(), 1u);

  // The save replaces the data file by renaming; the backup keeps what it held before.
  platform::WriteFileAtomic(DataFile(), "secnd");  // the same size, other bytes
  // Reading "first" shows the backup still holds the old bytes; writing in place would have
  // changed both names at once.
  EXPECT_EQ(testsupport::ReadBytes(backups[0]), "first");
  BackUpDataFile(dir_.Path());
  platform::WriteFileAtomic(DataFile(), "third");
  BackUpDataFile(dir_.Path());
  backups = Backups(dir_.Path());
  ASSERT_EQ(backups.size(), 3u);
  // Backups lists the newest first.
  EXPECT_EQ(testsupport::ReadBytes(backups[0]), "third");
  EXPECT_EQ(testsupport::ReadBytes(backups[1]), "secnd");
  EXPECT_EQ(testsupport::ReadBytes(backups[2]), "first");
}

TEST_F(DataFileTest, BackupsAreOrderedByTheTimeInTheirNames) {
  QDir().mkpath(Q(dir_.File(kBackupDirName)));
  // Only names with the full date-time pattern and nothing after .cds count as backups: a short
  // date, a temporary suffix or a damaged copy are all left out.
  for (const char* name : {"telvo_data-20200101-000000.cds", "telvo_data-20200101-000000-10.cds",
                           "telvo_data-20191231-235959.cds", "telvo_data-20200101-000000-2.cds",
                           // not backups
                           "notes.txt", "telvo_data-2020.cds", "telvo_data-20200101-000000.cds.~rvtmp~",
                           "telvo_data-20200101-000000.cds.damaged-20200101-000000"})
    testsupport::WriteBytes(BackupFile(dir_.Path(), name), name);
  // Within one second the suffix orders the names as a number: 10 is newer than 2, and both are
  // newer than the name without a suffix; a later time beats any suffix.
  const std::vector<std::string> expected = {
      BackupFile(dir_.Path(), "telvo_data-20200101-000000-10.cds"),
      BackupFile(dir_.Path(), "telvo_data-20200101-000000-2.cds"),
      BackupFile(dir_.Path(), "telvo_data-20200101-000000.cds"),
      BackupFile(dir_.Path(), "telvo_data-20191231-235959.cds"),
  };
  EXPECT_EQ(Backups(dir_.Path()), expected);
}

TEST_F(DataFileTest, RotationKeepsTheNewestTenAndLeavesOtherFilesAlone) {
  QDir().mkpath(Q(dir_.File(kBackupDirName)));
  std::vector<std::string> old;  // oldest first
  for (int i = 1; i <= 12; ++i) {
    // Zero-padding keeps the twelve names, 000001 to 000012, in time order.
    old.push_back(BackupFile(dir_.Path(), "telvo_data-20200101-0000" + std::string(i < 10 ? "0" : "") +
                                              std::to_string(i) + ".cds"));
    testsupport::WriteBytes(old.back(), "old " + std::to_string(i));
  }
  const std::string notes = BackupFile(dir_.Path(), "notes.txt");
  testsupport::WriteBytes(notes, "mine");
  testsupport::WriteBytes(DataFile(), "current");

  BackUpDataFile(dir_.Path());
  const std::vector<std::string> backups = Backups(dir_.Path());
  // Twelve old backups plus the new one: rotation keeps the newest kKeptBackups, and the notes
  // file is neither counted nor deleted.
  ASSERT_EQ(backups.size(), kKeptBackups);
  EXPECT_EQ(testsupport::ReadBytes(backups[0]), "current");
  for (size_t i = 0; i < old.size(); ++i)
    EXPECT_EQ(platform::FileExists(old[i]), i >= 3) << old[i];  // the three oldest are gone
  EXPECT_EQ(testsupport::ReadBytes(notes), "mine");
}

// However the names fall, the backup just made is the newest and survives the rotation: many
// taken in one second, or a clock that went back (the end of summer time) behind older names.
TEST_F(DataFileTest, TheBackupJustMadeIsAlwaysTheNewest) {
  // Twice as many backups as are kept, taken back to back, so rotation runs again and again and
  // names may share a second; after each one, the newest listed must hold the bytes just saved.
  for (int i = 0; i < 2 * static_cast<int>(kKeptBackups); ++i) {
    platform::WriteFileAtomic(DataFile(), "content " + std::to_string(i));
    BackUpDataFile(dir_.Path());
    ASSERT_EQ(testsupport::ReadBytes(Backups(dir_.Path()).front()), "content " + std::to_string(i));
  }
  EXPECT_EQ(Backups(dir_.Path()).size(), kKeptBackups);

  testsupport::TempDir later;
  QDir().mkpath(Q(later.File(kBackupDirName)));
  // Names dated in the future stand for a clock that went back: every existing name is newer than
  // now.
  testsupport::WriteBytes(BackupFile(later.Path(), "telvo_data-20991231-235959.cds"), "from the future");
  for (int n = 2; n <= static_cast<int>(kKeptBackups); ++n)
    testsupport::WriteBytes(BackupFile(later.Path(), "telvo_data-20991231-235959-" + std::to_string(n) + ".cds"),
                            "from the future");
  testsupport::WriteBytes(later.File(kDataFileName), "now");
  BackUpDataFile(later.Path());
  const std::vector<std::string> backups = Backups(later.Path());
  ASSERT_EQ(backups.size(), kKeptBackups);
  EXPECT_EQ(testsupport::ReadBytes(backups.front()), "now");
  // The new backup cannot sort as newest under the current time, so, as the expected name shows,
  // it takes the newest name's time with the next suffix after those present; rotation then drops
  // the oldest, the name without a suffix.
  EXPECT_EQ(backups.front(), BackupFile(later.Path(), "telvo_data-20991231-235959-11.cds"));
}

TEST_F(DataFileTest, BackupFailuresThrowAndLeaveTheDataFile) {
  testsupport::WriteBytes(DataFile(), "records");
  // The backup folder cannot be created.
  platform::InjectFault(dir_.File(kBackupDirName), platform::FaultOn::Write, platform::ErrorCause::ReadOnly);
  EXPECT_THROW(BackUpDataFile(dir_.Path()), platform::Error);
  platform::ClearFaults();
  // A plain file stands where the folder goes.
  testsupport::WriteBytes(dir_.File(kBackupDirName), "in the way");
  EXPECT_THROW(BackUpDataFile(dir_.Path()), platform::Error);
  // Neither failure touches the data file's bytes.
  EXPECT_EQ(testsupport::ReadBytes(DataFile()), "records");
}

TEST_F(DataFileTest, AnOldBackupThatCannotBeDeletedIsReportedAfterTheNewOneIsMade) {
  QDir().mkpath(Q(dir_.File(kBackupDirName)));
  std::vector<std::string> old;
  for (int i = 0; i < 10; ++i) {
    // Ten old backups, so adding one makes rotation delete old[0], the file the fault is put on.
    old.push_back(BackupFile(dir_.Path(), "telvo_data-20200101-00000" + std::to_string(i) + ".cds"));
    testsupport::WriteBytes(old.back(), "old");
  }
  testsupport::WriteBytes(DataFile(), "current");
  platform::InjectFault(old[0], platform::FaultOn::Write, platform::ErrorCause::PermissionDenied);
  EXPECT_THROW(BackUpDataFile(dir_.Path()), platform::Error);
  // The error is thrown only after the new backup is in place, first in the list.
  EXPECT_EQ(testsupport::ReadBytes(Backups(dir_.Path()).front()), "current");
}

TEST_F(DataFileTest, NewestReadableBackupSkipsDamagedOnesAndPrefersANewerScratchFile) {
  const QDateTime base = QDateTime::currentDateTime().addDays(-1);
  struct Case {
    const char* what;
    std::vector<std::string> backups;  // contents, oldest first; "" for a damaged one
    std::optional<std::string> scratch;
    int scratchAgeAgainstBackups;  // seconds after the newest backup's time (negative: before)
    std::optional<std::string> expected;  // a backup's content, or "k.cds"
  };
  const std::string one = ContactBytes({"Adam"}), two = ContactBytes({"Adam", "Bert"});
  const std::string three = ContactBytes({"Adam", "Bert", "Carl"});
  const std::vector<Case> cases = {
      {"the newest is damaged", {one, two, ""}, std::nullopt, 0, two},
      {"an older scratch file", {one, two}, three, -60, two},
      {"a newer scratch file", {one, two}, three, 60, "k.cds"},
      {"a newer foreign scratch file", {one, two}, ForeignBytes(), 60, two},
      {"only a scratch file", {}, three, 0, "k.cds"},
      {"nothing readable", {"", ""}, std::nullopt, 0, std::nullopt},
      {"nothing at all", {}, std::nullopt, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    QDir().mkpath(Q(dir.File(kBackupDirName)));
    std::vector<std::string> paths;
    for (size_t i = 0; i < c.backups.size(); ++i) {
      // The names differ only in their last digit, so name order matches the modification times
      // set below, each backup ten seconds after the one before.
      paths.push_back(BackupFile(dir.Path(), "telvo_data-20200101-00000" + std::to_string(i) + ".cds"));
      testsupport::WriteBytes(paths.back(), c.backups[i].empty() ? "garbage, not a packet" : c.backups[i]);
      SetModified(paths.back(), base.addSecs(static_cast<qint64>(i) * 10));
    }
    if (c.scratch) {
      testsupport::WriteBytes(dir.File(kScratchFileName), *c.scratch);
      // The scratch file's time is the newest backup's time plus the case's offset, or the base
      // time when there are no backups.
      SetModified(dir.File(kScratchFileName),
                  base.addSecs(static_cast<qint64>(c.backups.empty() ? 0 : c.backups.size() - 1) * 10 +
                               c.scratchAgeAgainstBackups));
    }
    // For example, with backups one and two, a scratch file 60 seconds newer is the answer, while
    // one 60 seconds older loses to two; a damaged newest backup is passed over for the one before
    // it, and a foreign scratch file is passed over even when newer.
    const std::optional<std::string> found = NewestReadableBackup(dir.Path());
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found) continue;
    // "k.cds" marks the cases where the scratch file's path is the answer; a backup is checked by
    // its bytes instead, since its name is not known in advance.
    if (*c.expected == "k.cds")
      EXPECT_EQ(*found, dir.File(kScratchFileName));
    else
      EXPECT_EQ(testsupport::ReadBytes(*found), *c.expected);
  }
}

// --- Reading ---

TEST_F(DataFileTest, ReadLoadsAContactFileOrderedByName) {
  testsupport::WriteBytes(DataFile(), ContactBytes({"Carl", "Adam", "Bert"}));
  RecordStore store;  // not yet a contact store: it is given the index
  const DataFileRead read = ReadDataFile(store, DataFile());
  EXPECT_EQ(read.state, DataFileState::Loaded);
  EXPECT_TRUE(read.reason.empty());
  EXPECT_EQ(store.IndexFieldNames(), kFieldName);
  EXPECT_EQ(Names(store), (std::vector<std::string>{"Adam", "Bert", "Carl"}));
}

// What the window typed into the store that owns this very file is written before the file is
// read, so reading it again never drops it.
TEST_F(DataFileTest, ReadWritesTheStoresOwnChangesFirst) {
  testsupport::WriteBytes(DataFile(), ContactBytes({"Adam"}));
  RecordStore store;
  CreateContactStore(store);
  ASSERT_EQ(ReadDataFile(store, DataFile()).state, DataFileState::Loaded);
  // With its file name set to the path being read, the store owns that file, so its posted Bert is
  // written out before the file is read again.
  store.SetFileName(DataFile());
  store.Append();
  store.FieldByName(kFieldName).SetAsString("Bert");
  store.Post();
  EXPECT_EQ(ReadDataFile(store, DataFile()).state, DataFileState::Loaded);
  EXPECT_EQ(Names(store), (std::vector<std::string>{"Adam", "Bert"}));
  store.SetFileName("");
}

TEST_F(DataFileTest, ReadTellsWhyAFileCouldNotBeLoadedAndKeepsTheStore) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // nullopt: no file
    std::optional<platform::ErrorCause> readFault;
    DataFileState expected;
    std::string reason;  // "" when only its presence is checked
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, std::nullopt, DataFileState::Missing, ""},
      {"not permitted", ContactBytes({"Adam"}), platform::ErrorCause::PermissionDenied, DataFileState::NotPermitted,
       Gb(u8"没有读取权限")},
      {"disk error", ContactBytes({"Adam"}), platform::ErrorCause::Other, DataFileState::DiskError, ""},
      {"foreign", ForeignBytes(), std::nullopt, DataFileState::Foreign,
       Gb(u8"不是联系人数据文件 (缺少 \"姓名\" 字段)")},
      {"garbage", std::string("these bytes are no data packet at all"), std::nullopt, DataFileState::Damaged, ""},
      {"empty", std::string(), std::nullopt, DataFileState::Damaged, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::string path = dir.File(kDataFileName);
    if (c.bytes) testsupport::WriteBytes(path, *c.bytes);
    // The fault lands on reading this path only; the bytes on disk stay valid.
    if (c.readFault) platform::InjectFault(path, platform::FaultOn::Read, *c.readFault);
    RecordStore store;
    CreateContactStore(store);
    store.Append();
    store.FieldByName(kFieldName).SetAsString("Kept");
    // A record already in the store shows that a failed read leaves the store as it was.
    store.Post();

    const DataFileRead read = ReadDataFile(store, path);
    // Faults are cleared at once, so the next case, in its own folder, reads without them.
    platform::ClearFaults();
    EXPECT_EQ(read.state, c.expected);
    EXPECT_FALSE(read.reason.empty());
    if (!c.reason.empty()) {
      EXPECT_EQ(read.reason, c.reason);
    }
    if (c.expected == DataFileState::Damaged) {
      // The reason for a damaged file names its path.
      EXPECT_NE(read.reason.find(path), std::string::npos) << read.reason;
    }
    EXPECT_EQ(Names(store), std::vector<std::string>{"Kept"});
    if (c.bytes) {
      EXPECT_EQ(testsupport::ReadBytes(path), *c.bytes);  // never written over
    }
  }
}

TEST_F(DataFileTest, AnotherProgramsRealDataIsForeign) {
  const std::string vectors = testsupport::TestDataDir();
  // The shared vectors are optional: without them this test is skipped, not failed.
  if (vectors.empty()) GTEST_SKIP() << "no shared test vectors";
  RecordStore store;
  const DataFileRead read = ReadDataFile(store, vectors + "/datapacket/employee.cds");
  EXPECT_EQ(read.state, DataFileState::Foreign);
  // After a foreign file the store stays inactive, with nothing from the file loaded into it.
  EXPECT_FALSE(store.Active());
}

// Where a contact file's parts end: the header, the field descriptors (the parameter count
// follows them), and each of its rows.
struct Layout {
  std::string bytes;
  size_t descriptorsEnd = 0;
  size_t dataOffset = 0;
  std::vector<size_t> rowEnds;  // rowEnds[k]: where record k + 1 ends
};

Layout ThreeContacts() {
  const std::vector<std::string> names = {"Adam", "Bert", "Carl"};
  Layout layout;
  layout.bytes = ContactBytes(names);
  // Reads bytes 22 and 23 as a little-endian 16-bit number, the offset where the rows begin.
  layout.dataOffset =
      static_cast<unsigned char>(layout.bytes[22]) | (static_cast<unsigned char>(layout.bytes[23]) << 8);
  layout.descriptorsEnd = layout.dataOffset - 2;  // our files have no parameters
  // A packet of the first k records is this one cut after its k-th row, but for the count.
  for (size_t k = 1; k <= names.size(); ++k)
    layout.rowEnds.push_back(ContactBytes(std::vector<std::string>(names.begin(), names.begin() + k)).size());
  return layout;
}

TEST_F(DataFileTest, AFileCutShortIsToldFromADamagedOne) {
  const Layout layout = ThreeContacts();
  // Checks the layout's premise: the packet with all three names ends where the whole file ends.
  ASSERT_EQ(layout.rowEnds.back(), layout.bytes.size());
  struct Case {
    const char* what;
    size_t length;
    DataFileState expected;
    size_t recoverable;
  };
  // Up to the end of the descriptors a cut file is Damaged, with nothing to recover. From there on
  // it is CutShort, and recoverable counts the whole rows before the cut: 3 bytes into the third
  // row keeps Adam and Bert, so 2. Only the full length is Loaded, and it reports 0.
  const std::vector<Case> cases = {
      {"inside the header", 10, DataFileState::Damaged, 0},
      {"inside the descriptors", 24 + 3, DataFileState::Damaged, 0},
      {"before the last descriptor ends", layout.descriptorsEnd - 1, DataFileState::Damaged, 0},
      {"after the descriptors", layout.descriptorsEnd, DataFileState::CutShort, 0},
      {"inside the parameter count", layout.descriptorsEnd + 1, DataFileState::CutShort, 0},
      {"where the rows start", layout.dataOffset, DataFileState::CutShort, 0},
      {"inside the first row", layout.rowEnds[0] - 1, DataFileState::CutShort, 0},
      {"after the first row", layout.rowEnds[0], DataFileState::CutShort, 1},
      {"inside the third row", layout.rowEnds[1] + 3, DataFileState::CutShort, 2},
      {"one byte short", layout.bytes.size() - 1, DataFileState::CutShort, 2},
      {"at the exact end", layout.bytes.size(), DataFileState::Loaded, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::WriteBytes(DataFile(), layout.bytes.substr(0, c.length));
    RecordStore store;
    CreateContactStore(store);
    const DataFileRead read = ReadDataFile(store, DataFile());
    EXPECT_EQ(read.state, c.expected) << read.reason;
    EXPECT_EQ(read.recoverableRecords, c.recoverable);
    // A file that is not Loaded puts no records in the store, even when some could be recovered.
    EXPECT_EQ(store.RecordCount(), c.expected == DataFileState::Loaded ? 3 : 0);
  }
}

TEST_F(DataFileTest, RecoveringAFileCutShortLoadsExactlyTheRecordsBeforeTheCut) {
  const Layout layout = ThreeContacts();
  const std::string cut = layout.bytes.substr(0, layout.rowEnds[1] + 3);
  testsupport::WriteBytes(DataFile(), cut);
  RecordStore store;
  // The store was never created: RecoverCutShort gives it the contact fields and the name index,
  // and returns the number of records it loaded.
  EXPECT_EQ(RecoverCutShort(store, DataFile()), 2u);
  EXPECT_EQ(Names(store), (std::vector<std::string>{"Adam", "Bert"}));
  EXPECT_EQ(store.IndexFieldNames(), kFieldName);
  EXPECT_EQ(store.FieldCount(), kContactFieldCount);
  EXPECT_EQ(testsupport::ReadBytes(DataFile()), cut);  // kept for the user to move aside

  // Nothing to recover: a cut before the first record, another program's data, garbage.
  for (const std::string& bytes : {layout.bytes.substr(0, layout.rowEnds[0] - 1), ForeignBytes(),
                                   std::string("garbage"), layout.bytes.substr(0, 30)}) {
    testsupport::WriteBytes(DataFile(), bytes);
    RecordStore other;
    CreateContactStore(other);
    EXPECT_THROW(RecoverCutShort(other, DataFile()), platform::Error);
    EXPECT_EQ(other.RecordCount(), 0);
  }
}

// Every cut of a packet, byte by byte: refused while the structure is incomplete, afterwards
// exactly the rows that end before the cut.
TEST_F(DataFileTest, EveryCutKeepsExactlyTheWholeRows) {
  const Layout layout = ThreeContacts();
  const Packet whole = DecodePacket(layout.bytes, "whole");
  // Every length from 0 up to the whole size, ends included.
  for (size_t length = 0; length <= layout.bytes.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string_view bytes = std::string_view(layout.bytes).substr(0, length);
    if (length < layout.descriptorsEnd) {
      EXPECT_THROW(DecodePacketPrefix(bytes, "cut"), platform::Error);
      continue;
    }
    const PacketPrefix prefix = DecodePacketPrefix(bytes, "cut");
    size_t complete = 0;
    while (complete < layout.rowEnds.size() && layout.rowEnds[complete] <= length) ++complete;
    // cutShort is false only at the full length.
    EXPECT_EQ(prefix.cutShort, length < layout.bytes.size());
    ASSERT_EQ(prefix.packet.rows.size(), complete);
    EXPECT_TRUE(std::equal(prefix.packet.rows.begin(), prefix.packet.rows.end(), whole.rows.begin()));
    EXPECT_EQ(prefix.packet.fields.size(), whole.fields.size());
  }
}

TEST_F(DataFileTest, RealPacketsCutShortKeepTheirLeadingRows) {
  const std::string vectors = testsupport::TestDataDir();
  if (vectors.empty()) GTEST_SKIP() << "no shared test vectors";
  for (const char* name : {"orders.cds", "custoly.cds", "employee.cds"}) {
    SCOPED_TRACE(name);
    const std::string bytes = testsupport::ReadBytes(vectors + "/datapacket/" + name);
    const Packet whole = DecodePacket(bytes, name);
    const PacketPrefix full = DecodePacketPrefix(bytes, name);
    EXPECT_FALSE(full.cutShort);
    EXPECT_EQ(full.packet.rows, whole.rows);
    size_t previous = 0;
    // Cuts from nine tenths of the file down to half, by integer division: each is flagged
    // cutShort and keeps the whole file's leading rows, and each shorter cut keeps no more rows
    // than the one before.
    for (int tenth = 9; tenth >= 5; --tenth) {
      const std::string_view cut = std::string_view(bytes).substr(0, bytes.size() * tenth / 10);
      const PacketPrefix prefix = DecodePacketPrefix(cut, name);
      EXPECT_TRUE(prefix.cutShort);
      ASSERT_LE(prefix.packet.rows.size(), whole.rows.size());
      EXPECT_TRUE(std::equal(prefix.packet.rows.begin(), prefix.packet.rows.end(), whole.rows.begin()));
      if (previous != 0) {
        EXPECT_LE(prefix.packet.rows.size(), previous);
      }
      previous = prefix.packet.rows.size();
    }
    // Even the half-length cut keeps at least one whole row.
    EXPECT_GT(previous, 0u);
  }
}

// --- Moving aside ---

TEST_F(DataFileTest, MoveAsideKeepsTheFileUnderANewNameAndNeverOverAnother) {
  testsupport::WriteBytes(DataFile(), "first");
  const std::string aside = MoveAside(DataFile());
  const QRegularExpression asideName(QStringLiteral("telvo_data\\.cds\\.damaged-\\d{8}-\\d{6}(-\\d+)?$"));
  EXPECT_TRUE(asideName.match(Q(aside)).hasMatch()) << aside;
  // rfind at position 0 tests for a prefix: the new name is the data file's path plus a suffix, so
  // the file stays in the same folder.
  EXPECT_EQ(aside.rfind(DataFile(), 0), 0u);
  EXPECT_FALSE(platform::FileExists(DataFile()));
  EXPECT_EQ(testsupport::ReadBytes(aside), "first");

  // The same second again: a second name, the first file untouched.
  testsupport::WriteBytes(DataFile(), "second");
  // A second move in the same second must not reuse the first name.
  const std::string again = MoveAside(DataFile());
  EXPECT_NE(again, aside);
  EXPECT_EQ(testsupport::ReadBytes(aside), "first");
  EXPECT_EQ(testsupport::ReadBytes(again), "second");

  // With no data file left, MoveAside throws; ADD_FAILURE is reached only if it returns.
  try {
    MoveAside(DataFile());
    ADD_FAILURE() << "moved a file that is not there";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Cause(), platform::ErrorCause::NotFound);
  }
}

}  // namespace
