// What the user has is never lost: one program per folder, a close that cannot write, shutdown
// steps that do not block each other, a read-only program folder, backups, and data files that
// could not be read, each told apart by its cause.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#ifdef Q_OS_WIN
#include <windows.h>
#undef DeleteFile  // the file system layer has a DeleteFile of its own
#endif

#include "contactschema.h"
#include "datafile.h"
#include "dbcontrols.h"
#include "filesystem.h"
#include "gbtext.h"
#include "inifile.h"
#include "listentries.h"
#include "listfile.h"
#include "programfiles.h"
#include "programlock.h"
#include "quitsignals.h"
#include "recordstore.h"
#include "startup.h"
#include "windowfixture.h"

using testsupport::Contact;
using testsupport::Gb;

namespace {

using platform::ErrorCause;
using platform::FaultOn;
using publicfunction::QStr;

const std::vector<Contact> kThree = {
    {{data::kFieldName, Gb(u8"王五")}, {data::kFieldPhone, "333"}},
    {{data::kFieldName, Gb(u8"李四")}, {data::kFieldPhone, "222"}},
    {{data::kFieldName, Gb(u8"张三")}, {data::kFieldPhone, "111"}},
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The names in a data file, in its order.
std::vector<std::string> NamesIn(const std::string& path) {
  data::RecordStore store;
  store.LoadFromFile(path);
  std::vector<std::string> names;
  for (store.First(); !store.Eof(); store.Next()) names.push_back(store.FieldByName(data::kFieldName).AsString());
  return names;
}

class DataSafety : public testsupport::WindowTest {
 protected:
  std::string DataFile() { return File(data::kDataFileName); }
  // Changes the phone of the current record, as typing in the editor and leaving it would.
  void EditPhone(const std::string& phone) {
    Form().ClientDataSet1.Edit();
    Form().ClientDataSet1.FieldByName(data::kFieldPhone).SetAsString(phone);
    Form().ClientDataSet1.Post();
  }
  std::string PhoneOf(const std::string& path, const std::string& name) {
    data::RecordStore store;
    store.LoadFromFile(path);
    return store.Locate(data::kFieldName, {name}) ? store.FieldByName(data::kFieldPhone).AsString() : "<none>";
  }
  std::vector<testsupport::ScriptedDialogs::Asked> Choices() {
    std::vector<testsupport::ScriptedDialogs::Asked> choices;
    for (const auto& a : dialogs_.asked)
      if (a.kind == "choice") choices.push_back(a);
    return choices;
  }
};

// ---- one program per folder -----------------------------------------------------------------

TEST_F(DataSafety, SecondWindowOnTheSameFolderIsRefusedAndTouchesNothing) {
  WithContacts(kThree);
  TForm1& first = Open();
  const std::string before = testsupport::ReadBytes(DataFile());

  testsupport::ScriptedDialogs secondDialogs;
  {
    TForm1 second(Dir(), secondDialogs);
    EXPECT_TRUE(second.Refused());
    ASSERT_EQ(secondDialogs.Texts("error").size(), 1U);
    EXPECT_TRUE(Contains(secondDialogs.Texts("error")[0], Dir())) << secondDialogs.Texts("error")[0];
    EXPECT_EQ(second.ClientDataSet1.RecordCount(), 0);
    second.show();
    second.close();
  }
  // The first copy's edits are what the file ends up with.
  first.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  EditPhone("999");
  EXPECT_EQ(testsupport::ReadBytes(DataFile()), before);
  EXPECT_FALSE(platform::FileExists(File(data::kScratchFileName)));
  Close();
  EXPECT_EQ(PhoneOf(DataFile(), Gb(u8"李四")), "999");

  // Once the first has closed, the folder is free again.
  testsupport::ScriptedDialogs thirdDialogs;
  TForm1 third(Dir(), thirdDialogs);
  EXPECT_FALSE(third.Refused());
  EXPECT_EQ(third.ClientDataSet1.RecordCount(), 3);
}

TEST_F(DataSafety, LockLeftByAProgramThatDiedIsTakenOver) {
  WithContacts(kThree);
  // A process that has ended leaves its number behind, as a killed program's lock does. This test
  // program itself, asked to run no test, is a process every system has.
  QProcess gone;
  gone.start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_list_tests"), QStringLiteral("--gtest_filter=-*")});
  ASSERT_TRUE(gone.waitForFinished());
  const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
  // The lock as a program on this machine writes it (Windows names the machine otherwise than
  // Linux does), with the number of the process that has ended.
  std::string lock;
  {
    const std::string sample = File("sample.lock");
    QLockFile held(platform::NativePath(sample));
    ASSERT_TRUE(held.tryLock(0));
    lock = testsupport::ReadBytes(sample);
  }
  ASSERT_NE(lock.find('\n'), std::string::npos) << lock;
  WithFile(platform::ProgramLock::kFileName, std::to_string(deadPid) + lock.substr(lock.find('\n')));
  TForm1& form = Open();
  EXPECT_FALSE(form.Refused());
  EXPECT_TRUE(dialogs_.asked.empty());
  EXPECT_EQ(form.ClientDataSet1.RecordCount(), 3);
}

TEST_F(DataSafety, StartUpOnAFolderInUseEndsWithoutTouchingAFile) {
  platform::ProgramLock running(Dir());
  ASSERT_TRUE(running.TryLock());
  // Start-up would lay these out again, were it allowed to touch the folder.
  QDir(platform::NativePath(data::ListLibraryDirectory(Dir()))).removeRecursively();
  platform::DeleteFile(File(data::kPasswordFileName));
  app::Startup startup = app::PrepareProgramDirectory(platform::NativePath(Dir()), QString(), true, dialogs_);
  EXPECT_EQ(startup.lock, nullptr);
  ASSERT_EQ(dialogs_.Texts("error").size(), 1U);
  EXPECT_TRUE(Contains(dialogs_.Texts("error")[0], Dir())) << dialogs_.Texts("error")[0];
  EXPECT_FALSE(platform::DirectoryExists(data::ListLibraryDirectory(Dir())));
  EXPECT_FALSE(platform::FileExists(File(data::kPasswordFileName)));
  EXPECT_FALSE(platform::FileExists(DataFile()));
}

// ---- a close that cannot write the data file --------------------------------------------------

TEST_F(DataSafety, CloseThatCannotWriteTheDataFileAsksOnceAndKeepsTheWindow) {
  WithContacts(kThree);
  TForm1& form = Open();
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  EditPhone("999");
  const std::string before = testsupport::ReadBytes(DataFile());
  platform::InjectFault(DataFile(), FaultOn::Write, ErrorCause::ReadOnly);

  dialogs_.choiceAnswers = {-1};  // the user closes the box: back to the records
  form.close();
  QApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_GE(form.y(), 0);  // back where it was, not out of sight
  EXPECT_EQ(form.DBEdit1->text(), QStr(u8"李四"));  // on the person the user was on
  ASSERT_EQ(Choices().size(), 1U);
  EXPECT_TRUE(Contains(Choices()[0].text, DataFile())) << Choices()[0].text;
  EXPECT_TRUE(Contains(Choices()[0].text, Gb(u8"只读"))) << Choices()[0].text;
  EXPECT_EQ(Choices()[0].buttons, (std::vector<std::string>{Gb(u8"重试"), Gb(u8"另存为..."), Gb(u8"不保存退出")}));
  EXPECT_TRUE(dialogs_.Texts("error").empty());
  EXPECT_EQ(testsupport::ReadBytes(DataFile()), before);

  // The user makes the file writable and tries again: the edit is there.
  platform::ClearFaults();
  dialogs_.choiceAnswers = {0};
  form.close();
  QApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Choices().size(), 1U);  // the retry succeeded without asking again
  EXPECT_EQ(PhoneOf(DataFile(), Gb(u8"李四")), "999");
}

TEST_F(DataSafety, CloseThatCannotWriteOffersSavingElsewhereOrGivingUp) {
  struct Case {
    const char* what;
    std::deque<int> choices;
    bool chooseFile;
    bool savedElsewhere;
  } cases[] = {
      {"save elsewhere", {1}, true, true},
      {"save dialog cancelled, then give up", {1, 2}, false, false},
      {"retry still failing, then give up", {0, 2}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WithContacts(kThree);
    dialogs_ = {};
    TForm1& form = Open();
    form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
    EditPhone("999");
    const std::string before = testsupport::ReadBytes(DataFile());
    platform::InjectFault(DataFile(), FaultOn::Write, ErrorCause::ReadOnly);
    const std::string elsewhere = File("elsewhere.cds");
    platform::DeleteFile(elsewhere);
    dialogs_.choiceAnswers = c.choices;
    if (c.chooseFile) dialogs_.fileAnswers = {elsewhere};
    form.close();
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Choices().size(), c.choices.size());
    form_.reset();  // the store writes nothing on its way out either
    EXPECT_EQ(testsupport::ReadBytes(DataFile()), before);
    EXPECT_EQ(platform::FileExists(elsewhere), c.savedElsewhere);
    if (c.savedElsewhere) {
      EXPECT_EQ(NamesIn(elsewhere).size(), 3U);
      EXPECT_EQ(PhoneOf(elsewhere, Gb(u8"李四")), "999");
    }
    platform::ClearFaults();
  }
}

// ---- shutdown steps --------------------------------------------------------------------------

TEST_F(DataSafety, EveryShutdownStepRunsAndTheFailuresAreToldTogether) {
  const std::string listFile = data::kListLibraryDirName + "/" + Gb(u8"客户.txt");
  // The message names the file as the program joins its path.
  const auto named = [&](const std::string& file) {
    return file == listFile ? data::InListLibrary(Dir(), Gb(u8"客户.txt")) : File(file);
  };
  for (const std::string& unwritable : {data::kCurrentListCopyFileName, data::kSearchHistoryFileName,
                                        data::kOptionsFileName, listFile}) {
    SCOPED_TRACE(unwritable);
    WithContacts(kThree);
    WithFile(listFile, Gb(u8"老客户\r\n"));
    WithFile(data::kOptionsFileName, Gb(u8"[选项]\r\n列表名=客户.txt\r\n"));
    platform::DeleteFile(File(data::kScratchFileName));
    dialogs_ = {};
    TForm1& form = Open();
    form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
    EditPhone("999");
    form.AddToWorkingList(Gb(u8"新朋友"));
    platform::InjectFault(File(unwritable), FaultOn::Write, ErrorCause::ReadOnly);
    Close();
    platform::ClearFaults();

    const std::vector<std::string> errors = dialogs_.Texts("error");
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_TRUE(Contains(errors[0], named(unwritable))) << errors[0];
    EXPECT_EQ(PhoneOf(DataFile(), Gb(u8"李四")), "999");
    EXPECT_TRUE(platform::FileExists(File(data::kScratchFileName)));
    const lists::Entries expected = {Gb(u8"老客户"), Gb(u8"新朋友")};
    if (unwritable != listFile) {
      EXPECT_EQ(lists::ReadListFile(File(listFile)), expected);
    }
    if (unwritable != data::kCurrentListCopyFileName) {
      EXPECT_EQ(lists::ReadListFile(File(data::kCurrentListCopyFileName)), expected);
    }
  }
}

TEST_F(DataSafety, UnwritableScratchFileStillLetsTheDataFileBeWritten) {
  WithContacts(kThree);
  TForm1& form = Open();
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  EditPhone("999");
  platform::InjectFault(File(data::kScratchFileName), FaultOn::Write, ErrorCause::DiskFull);
  Close();
  EXPECT_EQ(PhoneOf(DataFile(), Gb(u8"李四")), "999");
  const std::vector<std::string> errors = dialogs_.Texts("error");
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_TRUE(Contains(errors[0], File(data::kScratchFileName))) << errors[0];
  EXPECT_TRUE(Contains(errors[0], Gb(u8"磁盘空间不足"))) << errors[0];
}

#ifndef Q_OS_WIN  // Windows has no such signals: its session's end is the case below
TEST_F(DataSafety, QuitSignalClosesTheWindowAndWritesTheRecords) {
  WithContacts(kThree);
  TForm1& form = Open();
  app::CloseOnQuitSignals(&form);
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  EditPhone("999");
  std::raise(SIGTERM);
  QTRY_VERIFY(!form.isVisible());
  EXPECT_EQ(PhoneOf(DataFile(), Gb(u8"李四")), "999");
}
#else
// Windows asks every window whether the session may end; the program closes the way the user
// does, and the records are written before it says yes.
TEST_F(DataSafety, TheEndOfTheUsersSessionClosesTheWindowAndWritesTheRecords) {
  WithContacts(kThree);
  TForm1& form = Open();
  app::CloseOnQuitSignals(&form);
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  EditPhone("999");
  const auto window = reinterpret_cast<HWND>(form.winId());
  EXPECT_NE(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0);
  QTRY_VERIFY(!form.isVisible());
  EXPECT_EQ(PhoneOf(DataFile(), Gb(u8"李四")), "999");
}
#endif

// ---- the program folder ----------------------------------------------------------------------

TEST_F(DataSafety, ReadOnlyProgramFolderCarriesTheUsersFilesOnce) {
  // The program's own folder, as the user left it; this test's own folder is the per-user one.
  testsupport::TempDir installed;
  testsupport::CopySkeleton(installed.Path());
  testsupport::WriteDataFile(installed.File(data::kDataFileName), kThree);
  testsupport::WriteBytes(installed.File(data::kOptionsFileName), Gb(u8"[选项]\r\n列表名=客户.txt\r\n当前姓名=张三\r\n"));
  testsupport::WriteBytes(installed.File(data::kListLibraryDirName + "/" + Gb(u8"客户.txt")), Gb(u8"张三\r\n"));
  QFile::setPermissions(platform::NativePath(installed.File(data::kOptionsFileName)), QFile::ReadOwner);
  const QString perUser = platform::NativePath(Dir()) + QStringLiteral("per-user");

  app::Startup startup = app::PrepareProgramDirectory(platform::NativePath(installed.Path()), perUser, false, dialogs_);
  ASSERT_NE(startup.lock, nullptr);
  EXPECT_EQ(startup.programDir, data::AsProgramDirectory(perUser));
  const std::vector<std::string> told = dialogs_.Texts("message");
  ASSERT_EQ(told.size(), 1U);
  EXPECT_TRUE(Contains(told[0], startup.programDir)) << told[0];
  EXPECT_TRUE(QFileInfo(perUser + QStringLiteral("/") + platform::NativePath(data::kOptionsFileName)).isWritable());

  {
    TForm1 form(startup.programDir, dialogs_, nullptr, std::move(startup.lock));
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.DBGrid1->Model()->rowCount(), 3);
    EXPECT_EQ(form.DBEdit1->text(), QStr(u8"张三"));
    EXPECT_EQ(form.WorkingList(), std::vector<std::string>{Gb(u8"张三")});
    form.close();
  }
  EXPECT_EQ(NamesIn(startup.programDir + data::kDataFileName).size(), 3U);

  // The next start finds its records where it left them and says nothing.
  dialogs_ = {};
  app::Startup again = app::PrepareProgramDirectory(platform::NativePath(installed.Path()), perUser, false, dialogs_);
  EXPECT_TRUE(dialogs_.asked.empty());
}

TEST_F(DataSafety, MissingListFolderComesBackAsShipped) {
  QDir(platform::NativePath(data::ListLibraryDirectory(Dir()))).removeRecursively();
  app::Startup startup = app::PrepareProgramDirectory(platform::NativePath(Dir()), QString(), true, dialogs_);
  ASSERT_NE(startup.lock, nullptr);
  startup.lock.reset();
  TForm1& form = Open();
  EXPECT_EQ(form.WorkingListFile, data::InListLibrary(Dir(), data::kEmptyListFileName));
  form.AddToWorkingList(Gb(u8"新朋友"));
  Close();
  EXPECT_EQ(lists::ReadListFile(data::InListLibrary(Dir(), data::kEmptyListFileName)),
            lists::Entries{Gb(u8"新朋友")});
}

TEST_F(DataSafety, CrashDebrisIsRemovedAndNeverShownAsAList) {
  const std::string debris = data::InListLibrary(Dir(), Gb(u8"客户.txt.~rvtmp~GjAyPY"));
  testsupport::WriteBytes(debris, Gb(u8"张三\r\n"));
  testsupport::WriteBytes(data::InListLibrary(Dir(), Gb(u8"客户.txt")), Gb(u8"张三\r\n"));
  testsupport::WriteBytes(File(Gb(u8"telvo_data.cds.~rvtmp~Ab12Cd")), "half");
  app::Startup startup = app::PrepareProgramDirectory(platform::NativePath(Dir()), QString(), true, dialogs_);
  startup.lock.reset();
  EXPECT_FALSE(platform::FileExists(debris));
  EXPECT_FALSE(platform::FileExists(File(Gb(u8"telvo_data.cds.~rvtmp~Ab12Cd"))));
  TForm1& form = Open();
  for (const std::string& entry : app::Entries(form.ListBox1))
    EXPECT_FALSE(Contains(entry, Gb(u8"~rvtmp~"))) << entry;
}

// ---- backups and data files that cannot be read -----------------------------------------------

TEST_F(DataSafety, BackupsKeepTheNewestTenAndRescueADamagedDataFile) {
  WithContacts(kThree);
  for (int run = 0; run < 12; ++run) {
    TForm1& form = Open();
    form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
    EditPhone(std::to_string(run));
    Close();
  }
  const std::vector<std::string> backups = data::Backups(Dir());
  EXPECT_EQ(backups.size(), 10U);
  EXPECT_EQ(PhoneOf(backups.front(), Gb(u8"李四")), "10");  // what the last close replaced

  // The next close keeps the file the last one wrote; closing again without a change adds no
  // copy of the same bytes, so older distinct backups are not pushed out.
  Open();
  Close();
  const std::vector<std::string> afterOneMore = data::Backups(Dir());
  EXPECT_EQ(afterOneMore.size(), 10U);
  EXPECT_EQ(PhoneOf(afterOneMore.front(), Gb(u8"李四")), "11");
  EXPECT_NE(afterOneMore, backups);
  Open();
  Close();
  EXPECT_EQ(data::Backups(Dir()), afterOneMore);

  // The scratch copy would be offered when it is newer; without it, the newest backup is.
  platform::DeleteFile(File(data::kScratchFileName));
  WithFile(data::kDataFileName, std::string("\x96\x19\xE0\xBD\x01\x00", 6) + "not a whole packet");
  dialogs_ = {};
  dialogs_.yesNoAnswers = {true};
  TForm1& form = Open();
  ASSERT_EQ(dialogs_.Texts("yesno").size(), 1U);
  EXPECT_TRUE(Contains(dialogs_.Texts("yesno")[0], afterOneMore.front())) << dialogs_.Texts("yesno")[0];
  EXPECT_EQ(form.ClientDataSet1.RecordCount(), 3);
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  EXPECT_EQ(form.ClientDataSet1.FieldByName(data::kFieldPhone).AsString(), "11");
  Close();
  EXPECT_EQ(PhoneOf(DataFile(), Gb(u8"李四")), "11");
}

TEST_F(DataSafety, SaveKeepsTheFileItReplaces) {
  WithContacts(kThree);
  TForm1& form = Open();
  form.ClientDataSet1.Locate(data::kFieldName, {Gb(u8"李四")});
  EditPhone("999");
  form.BitBtn1Click();
  ASSERT_EQ(data::Backups(Dir()).size(), 1U);
  EXPECT_EQ(PhoneOf(data::Backups(Dir()).front(), Gb(u8"李四")), "222");
  EXPECT_EQ(PhoneOf(DataFile(), Gb(u8"李四")), "999");
}

TEST_F(DataSafety, UnreadableDataFileIsNeitherMovedNorWrittenOver) {
  WithContacts(kThree);
  const std::string before = testsupport::ReadBytes(DataFile());
  platform::InjectFault(DataFile(), FaultOn::Read, ErrorCause::PermissionDenied);
  TForm1& form = Open();
  const std::vector<std::string> errors = dialogs_.Texts("error");
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_TRUE(Contains(errors[0], DataFile())) << errors[0];
  EXPECT_TRUE(Contains(errors[0], Gb(u8"没有读取权限"))) << errors[0];
  EXPECT_EQ(form.ClientDataSet1.RecordCount(), 0);

  // Something typed in this run can be saved elsewhere, never over the file.
  form.ClientDataSet1.Append();
  form.ClientDataSet1.FieldByName(data::kFieldName).SetAsString(Gb(u8"新朋友"));
  form.ClientDataSet1.Post();
  form.Guard([&] { form.BitBtn1Click(); });
  ASSERT_EQ(dialogs_.Texts("error").size(), 2U);  // Save is refused and says why
  EXPECT_TRUE(Contains(dialogs_.Texts("error")[1], DataFile())) << dialogs_.Texts("error")[1];
  dialogs_.choiceAnswers = {1};
  form.close();
  QApplication::processEvents();
  ASSERT_EQ(Choices().size(), 1U);
  EXPECT_EQ(Choices()[0].buttons, (std::vector<std::string>{Gb(u8"另存为..."), Gb(u8"不保存退出")}));
  form_.reset();
  platform::ClearFaults();
  EXPECT_EQ(testsupport::ReadBytes(DataFile()), before);
}

TEST_F(DataSafety, ForeignAndCutShortDataFilesAreToldApart) {
  // Another program's data: no name field.
  {
    data::RecordStore foreign;
    foreign.CreateDataSet({data::MakeStringField("TITLE", 20)});
    foreign.Append();
    foreign.FieldByName("TITLE").SetAsString("x");
    foreign.Post();
    foreign.SaveToFile(DataFile());
    foreign.SetFileName("");
  }
  Open();
  ASSERT_EQ(dialogs_.Texts("error").size(), 1U);
  EXPECT_TRUE(Contains(dialogs_.Texts("error")[0], Gb(u8"不是联系人数据文件"))) << dialogs_.Texts("error")[0];
  form_.reset();

  // A copy that stopped in the middle of the last record: the two before it come back.
  for (const QString& aside :
       QDir(platform::NativePath(Dir())).entryList({QStringLiteral("telvo_data.cds.damaged-*")}, QDir::Files))
    QFile::remove(platform::NativePath(Dir()) + aside);
  WithContacts(kThree);
  const std::string whole = testsupport::ReadBytes(DataFile());
  WithFile(data::kDataFileName, whole.substr(0, whole.size() - 3));
  dialogs_ = {};
  dialogs_.yesNoAnswers = {true};
  TForm1& form = Open();
  ASSERT_EQ(dialogs_.Texts("yesno").size(), 1U);
  EXPECT_TRUE(Contains(dialogs_.Texts("yesno")[0], Gb(u8"2 条完整记录"))) << dialogs_.Texts("yesno")[0];
  EXPECT_EQ(form.ClientDataSet1.RecordCount(), 2);
  const QStringList kept =
      QDir(platform::NativePath(Dir())).entryList({QStringLiteral("telvo_data.cds.damaged-*")}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(testsupport::ReadBytes(Dir() + publicfunction::ToGb(kept[0])), whole.substr(0, whole.size() - 3));
}

}  // namespace
