/*
 * Tests data::MergeUpdateFolder, which folds the data files in a program directory's update folder
 * into a contact store. Each test gets a fresh temporary directory with an empty update folder and
 * an empty contact store. It writes update files through RecordStore, runs the merge with a second
 * store as scratch, and reads whole columns back. The cases cover how records are matched and
 * placed, which file wins, how values wider than the store are cut, which folders are skipped, and
 * how an error names its file while earlier merges stay in place.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "contactschema.h"
#include "error.h"
#include "filesystem.h"
#include "merge.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "recordstore.h"
#include "testsupport.h"

using testsupport::Gb;

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

class Merge : public ::testing::Test {
 protected:
  Merge() {
    // The update folder must exist before any test writes into it or runs the merge.
    platform::MakeDirectory(dir_.File(data::kUpdateDirName));
    data::CreateContactStore(store_);
  }
  // Each record is appended, given its listed fields as strings and then posted; any field it does
  // not list stays unset.
  static void Fill(data::RecordStore& store, const std::vector<Values>& records) {
    for (const Values& record : records) {
      store.Append();
      for (const auto& [field, value] : record) store.FieldByName(field).SetAsString(value);
      store.Post();
    }
  }
  void Update(const std::string& fileName, const std::vector<Values>& records) {
    Update(fileName, data::ContactFields(), records);
  }
  // An update file with fields of its own.
  void Update(const std::string& fileName, const std::vector<data::FieldDef>& fields,
              const std::vector<Values>& records) {
    data::RecordStore file;
    file.CreateDataSet(fields);
    Fill(file, records);
    file.SaveToFile(UpdateFile(fileName));
    file.SetFileName("");
  }
  // As the merge names it: the update folder joined with the system's separator.
  std::string UpdateFile(const std::string& fileName) const {
    return dir_.File(data::kUpdateDirName) + publicfunction::PathSeparator() + fileName;
  }
  // The contact fields with one of them replaced.
  static std::vector<data::FieldDef> ContactFieldsWith(const data::FieldDef& field) {
    std::vector<data::FieldDef> fields = data::ContactFields();
    // Fields are matched by name; when no name matches, the list comes back unchanged.
    for (data::FieldDef& f : fields)
      if (f.name == field.name) f = field;
    return fields;
  }
  // The merge reads the update folder under dir_.Path(); scratch_ is the second store it takes.
  void Run() { data::MergeUpdateFolder(store_, scratch_, dir_.Path()); }
  std::vector<std::string> Column(const std::string& field) {
    std::vector<std::string> values;
    // The result is dereferenced without a check, so the field must exist in the store.
    const size_t f = *store_.FindField(field);
    // Values come in the store's row order as text; the tests expect an unset value to read as an
    // empty string.
    for (size_t row = 0; row < static_cast<size_t>(store_.RecordCount()); ++row) values.push_back(store_.TextAt(row, f));
    return values;
  }
  testsupport::TempDir dir_;
  data::RecordStore store_;
  // Passed to every merge as its working store; the tests never read it.
  data::RecordStore scratch_;
};

const std::string kName = data::kFieldName, kIntro = data::kFieldIntroducer, kPhone = data::kFieldPhone,
                  kRemarks = data::kFieldRemarks;

}  // namespace

// Name and introducer together pick the person: (a,x) overwrites record 0, (a,y) and "b " become
// new people, and c is added.
TEST_F(Merge, MatchingByNameAndIntroducer) {
  Fill(store_, {{{kName, "a"}, {kIntro, "x"}, {kPhone, "1"}, {kRemarks, "keep?"}}, {{kName, "b"}, {kPhone, "2"}}});
  Update("u1.cds", {
                       {{kName, "a"}, {kIntro, "x"}, {kPhone, "10"}},     // overwrites, empty remarks too
                       {{kName, "a"}, {kIntro, "y"}, {kPhone, "11"}},     // another person
                       {{kName, "b "}, {kPhone, "12"}},                   // trailing blank: another person
                       {{kName, "c"}, {kIntro, std::string(25, 'i')}},  // introducer cut to 20 bytes
                   });
  Run();
  // Sorted by name: a, a, b, "b ", c; "b" keeps its phone 2 because no update record matched it.
  EXPECT_EQ(Column(kName), (std::vector<std::string>{"a", "a", "b", "b ", "c"}));
  EXPECT_EQ(Column(kPhone), (std::vector<std::string>{"10", "11", "2", "12", ""}));
  EXPECT_EQ(Column(kRemarks)[0], "");
  EXPECT_EQ(Column(kIntro)[4], std::string(20, 'i'));
  // After the merge the cursor is on the first record and the controls are enabled again.
  EXPECT_EQ(store_.RecNo(), 1);
  EXPECT_FALSE(store_.ControlsDisabled());
}

// Every record in the copy matches one already stored and writes the same values, so the saved
// bytes stay the same, birth date included.
TEST_F(Merge, ACopyOfTheStoreChangesNothing) {
  Fill(store_, {{{kName, "a"}, {kPhone, "1"}}, {{kName, "b"}, {kIntro, "a"}, {data::kFieldBirthDate, "1990-01-02"}}});
  store_.SaveToFile(dir_.File(data::kUpdateDirName + "/copy.cds"));
  const std::string before = store_.SaveToBytes();
  Run();
  EXPECT_EQ(store_.SaveToBytes(), before);
}

TEST_F(Merge, TheFileListedLaterWinsAndAPersonTwiceEndsAsOne) {
  // Both records hit the same person: the first is added, and the second then matches it.
  Update("1.cds", {{{kName, "p"}, {kPhone, "first"}}, {{kName, "p"}, {kPhone, "again"}}});
  Update("2.cds", {{{kName, "p"}, {kPhone, "later"}}});
  // 2.cds is merged after 1.cds, so its phone is the one left.
  Run();
  EXPECT_EQ(Column(kName), std::vector<std::string>{"p"});
  EXPECT_EQ(Column(kPhone), std::vector<std::string>{"later"});
}

TEST_F(Merge, NewRecordsTakeTheirPlaceInNameOrder) {
  Fill(store_, {{{kName, "b"}, {kPhone, "old"}}, {{kName, "d"}}});
  // Unsorted on purpose: each new record is placed by name, wherever it stands in the file.
  Update("u.cds", {{{kName, "e"}}, {{kName, "b"}, {kIntro, "z"}, {kPhone, "new"}}, {{kName, "a"}}, {{kName, "c"}}});
  Run();
  EXPECT_EQ(Column(kName), (std::vector<std::string>{"a", "b", "b", "c", "d", "e"}));
  EXPECT_EQ(Column(kPhone)[1], "old") << "an equal name added later comes after";
  EXPECT_EQ(Column(kPhone)[2], "new");
}

TEST_F(Merge, SubdirectoriesAreNotEntered) {
  // An empty subfolder: the merge must neither enter it nor fail on it.
  QDir(platform::NativePath(dir_.File(data::kUpdateDirName))).mkdir(QStringLiteral("sub"));
  Run();
  EXPECT_EQ(store_.RecordCount(), 0);
}

TEST_F(Merge, AFileThatIsNotADataFileStopsWithTheEarlierMergesKept) {
  Update("1.cds", {{{kName, "kept"}}});
  // Placed between two good files: 1.cds is merged before it, and 3.cds is never reached.
  testsupport::WriteBytes(dir_.File(data::kUpdateDirName + "/2.txt"), "not a data packet");
  Update("3.cds", {{{kName, "never"}}});
  try {
    Run();
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    // The error names the file that could not be read.
    EXPECT_NE(e.Message().find("2.txt"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(Column(kName), std::vector<std::string>{"kept"});
  // The controls are enabled again even though the merge ended in an exception.
  EXPECT_FALSE(store_.ControlsDisabled());
}

TEST_F(Merge, AForeignFileStopsAtTheFirstFieldTheStoreLacks) {
  const std::string vectors = testsupport::TestDataDir();
  if (vectors.empty()) GTEST_SKIP() << "the shared test vectors are not here";
  // A table with other fields: it has no "姓名", so even its first record cannot be matched.
  const QString country = platform::NativePath(UpdateFile("country.cds"));
  ASSERT_TRUE(QFile::copy(platform::NativePath(vectors + "/datapacket/country.cds"), country));
  // The vectors are read-only, and so is the copy: Windows keeps a read-only file from being deleted.
  ASSERT_TRUE(QFile::setPermissions(country, QFile::permissions(country) | QFileDevice::WriteOwner));
  try {
    Run();
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    // The message is a GBK prefix, then the quoted path built as UpdateFile builds it, then the
    // store's own words.
    EXPECT_EQ(e.Message(), Gb(u8"更新文件 \"") + UpdateFile("country.cds") + "\": Field '" + kName + "' not found");
  }

  // A contact file with one field more: its first record's earlier fields are stored, then it stops.
  ASSERT_TRUE(QFile::remove(country));
  data::RecordStore wider;
  std::vector<data::FieldDef> fields = data::ContactFields();
  // The extra field goes in at position 2, after the fields that still get stored.
  fields.insert(fields.begin() + 2, data::MakeStringField("Extra", 4));
  wider.CreateDataSet(fields);
  Fill(wider, {{{kName, "w"}, {data::kFieldSex, "m"}, {kPhone, "9"}}, {{kName, "v"}}});
  wider.SaveToFile(dir_.File(data::kUpdateDirName + "/wider.cds"));
  try {
    Run();
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Message(), Gb(u8"更新文件 \"") + UpdateFile("wider.cds") + "\": Field 'Extra' not found");
  }
  // Only "w" is added; the second record, "v", is never reached.
  EXPECT_EQ(Column(kName), std::vector<std::string>{"w"});
  EXPECT_EQ(Column(data::kFieldSex), std::vector<std::string>{"m"});
  EXPECT_EQ(Column(kPhone), std::vector<std::string>{""}) << "fields after the missing one are not reached";
}

TEST_F(Merge, MergingTheSameFilesAgainAddsNothingWhateverTheStoreCuts) {
  // Another program's file with a wider name field: a name of 16 characters (32 bytes) is stored
  // cut to the store's 30 bytes, and one after an ASCII letter to 29, never inside a character.
  const std::string sixteen = Gb(u8"欧阳一二三四五六七八九十甲乙丙丁");
  // 30 bytes, wider than the store's introducer, which keeps 20.
  const std::string introducer30(30, 'i');
  Update("wide.cds", ContactFieldsWith(data::MakeStringField(kName, 40)),
         {{{kName, sixteen}, {kPhone, "1"}},
          {{kName, "a" + sixteen}, {kPhone, "2"}},
          {{kName, "p"}, {kIntro, introducer30}, {kPhone, "3"}},
          {{kName, sixteen}, {kPhone, "4"}}});  // the same person again in the same file
  // In the file listed before it, as a person whose introducer fits the store's width already.
  Update("plain.cds", {{{kName, "p"}, {kIntro, std::string(20, 'i')}, {kPhone, "5"}}});
  // Three rounds: matching has to use the cut values, or every round would add the cut names
  // again.
  for (int round = 1; round <= 3; ++round) {
    Run();
    // sixteen is 32 bytes, so cutting at 30 keeps 15 whole characters; "a" plus sixteen would
    // break a character at byte 30, so 29 bytes are kept, "a" and 14 characters.
    EXPECT_EQ(Column(kName), (std::vector<std::string>{"a" + sixteen.substr(0, 28), "p", sixteen.substr(0, 30)}))
        << "round " << round;
    EXPECT_EQ(Column(kIntro), (std::vector<std::string>{"", std::string(20, 'i'), ""})) << "round " << round;
    // The last record for each person wins: 4 over 1 within wide.cds, and 3 from wide.cds over 5
    // from plain.cds, which is merged first.
    EXPECT_EQ(Column(kPhone), (std::vector<std::string>{"2", "3", "4"})) << "round " << round;
  }
}

TEST_F(Merge, AnErrorNamesTheUpdateFileOnce) {
  std::vector<data::FieldDef> extra = data::ContactFields();
  extra.push_back(data::MakeStringField("Extra", 4));
  struct Case {
    // A label added to each failure.
    const char* what;
    std::function<void()> make;  // writes the one update file
    // Relative to the update folder; UpdateFile builds the full path.
    std::string fileName;
    std::string original;        // the store's own words, kept whole
  } cases[] = {
      {"a field the store lacks",
       [&] { Update("extra.cds", extra, {{{kName, "x"}}}); }, "extra.cds", "Field 'Extra' not found"},
      {"a value the store's date field does not take",
       [&] {
         // In this file the birth date is a 20-byte string field, so any text can be written, and
         // the store's date field rejects it during the merge; the non-ASCII file name also checks
         // how the path appears in the message.
         Update(Gb(u8"日期.cds"), ContactFieldsWith(data::MakeStringField(data::kFieldBirthDate, 20)),
                {{{kName, "x"}, {data::kFieldBirthDate, "soon"}}});
       },
       Gb(u8"日期.cds"), Gb(u8"\"soon\" 不是有效的日期时间")},
  };
  for (const Case& c : cases) {
    // Writes this case's only file, because the previous case's file was removed at the end of its
    // turn.
    c.make();
    try {
      Run();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Message(), Gb(u8"更新文件 \"") + UpdateFile(c.fileName) + "\": " + c.original) << c.what;
    }
    // Removed so the next run sees only its own file; junk.cds below is then the only file as
    // well.
    QFile::remove(platform::NativePath(UpdateFile(c.fileName)));
  }
  // A file that is no data file: the reading already names it, and it is not named twice.
  testsupport::WriteBytes(UpdateFile("junk.cds"), "not a data packet");
  try {
    Run();
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    const std::string message = e.Message();
    const size_t at = message.find(UpdateFile("junk.cds"));
    ASSERT_NE(at, std::string::npos) << message;
    // A second search, starting past the first hit, finds nothing, so the path appears exactly
    // once.
    EXPECT_EQ(message.find(UpdateFile("junk.cds"), at + 1), std::string::npos) << message;
  }
}

TEST_F(Merge, HiddenFoldersAreFoldersToo) {
  // A sync tool's or a version control's folder beside the update files, with files inside.
  const QDir update(platform::NativePath(dir_.File(data::kUpdateDirName)));
  // Both folder names start with a dot.
  for (const char* folder : {".sync", ".git"}) ASSERT_TRUE(update.mkdir(QString::fromLatin1(folder)));
  // UpdateFile joins the relative path, so this file lands inside .sync.
  Update(".sync/copy.cds", {{{kName, "inside"}}});
  testsupport::WriteBytes(dir_.File(data::kUpdateDirName + "/.git/HEAD"), "ref: refs/heads/main\n");
  Update("u.cds", {{{kName, "merged"}}});
  // HEAD is no data file, so entering .git would throw, and entering .sync would merge "inside".
  EXPECT_NO_THROW(Run());
  EXPECT_EQ(Column(kName), std::vector<std::string>{"merged"});
}

TEST(PacketWriter, AFieldWithoutItsStoredDescriptionIsStillWrittenReadably) {
  testsupport::TempDir dir;
  data::FieldDef bare = data::MakeDateTimeField("when");
  // With the stored descriptor cleared, the writer has no stored description to copy for this
  // field.
  bare.descriptor.clear();
  data::RecordStore store;
  store.CreateDataSet({data::MakeStringField("name", 10), bare});
  store.Append();
  store.FieldByName("when").SetAsString("2001-02-03");
  store.FieldByName("name").SetAsString("x");
  store.Post();
  store.SaveToFile(dir.File("bare.cds"));
  store.SetFileName("");
  data::RecordStore back;
  back.LoadFromFile(dir.File("bare.cds"));
  // Both values read back as they were set.
  EXPECT_EQ(back.FieldByName("when").AsString(), "2001-02-03");
  EXPECT_EQ(back.FieldByName("name").AsString(), "x");
}
