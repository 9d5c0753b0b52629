// The main window's work at 100,000 contacts, through the real window on Qt's offscreen platform:
// record upkeep, the name editor, the introducer tree, lists, grey display, search, merge and
// print. Search also runs as a SQLite LIKE over the same rows, and the ratio is reported.
//
//   QT_QPA_PLATFORM=offscreen build/bin/window_bench

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <type_traits>

#include "benchsupport.h"
#include "contactschema.h"
#include "datafile.h"
#include "dbcontrols.h"
#include "dialogs.h"
#include "filesystem.h"
#include "gbtext.h"
#include "listentries.h"
#include "listfile.h"
#include "programfiles.h"
#include "publicfunction.h"
#include "search.h"
#include "tform1.h"
#include "birthdayreminder.h"
#include "toolspage.h"

namespace {

using bench::Clock;
using bench::Seconds;
using publicfunction::Gb;

// Says yes to every question and opens nothing.
class AgreeingDialogs : public platform::Dialogs {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string& text) override { throw std::runtime_error(text); }
  bool AskYesNo(const std::string&, const std::string&) override { return true; }
  bool ConfirmOkCancel(const std::string&) override { return true; }
  int AskChoice(const std::string& text, const std::string&, const std::vector<std::string>&) override {
    throw std::runtime_error(text);  // a benchmark's close that cannot write is a failed run
  }
  std::optional<std::string> OpenFileName(const FileRequest&) override { return std::nullopt; }
  std::optional<std::string> SaveFileName(const FileRequest&) override { return std::nullopt; }
  void ShellOpen(const std::string&) override {}
};

// A program directory holding the generated contacts, and the window open on it.
struct Program {
  std::string dir;
  AgreeingDialogs dialogs;
  std::unique_ptr<TForm1> form;
};

std::map<int, std::unique_ptr<Program>>& Programs() {
  static std::map<int, std::unique_ptr<Program>> programs;
  return programs;
}

Program& ProgramFor(int count) {
  auto& slot = Programs()[count];
  if (slot) return *slot;
  slot = std::make_unique<Program>();
  Program& p = *slot;
  bench::Fixture& f = bench::FixtureFor(count);
  p.dir = publicfunction::ToGb(bench::Dir().path()) + "/program" + std::to_string(count) + "/";
  data::EnsureProgramFiles(p.dir);
  platform::WriteFileAtomic(data::InProgramDirectory(p.dir, data::kDataFileName), platform::ReadWholeFile(f.dataFile));
  // A list of 10,000 names (with a few that no record bears) to switch to, draw and print.
  std::vector<std::string> names(f.data.names.begin(), f.data.names.begin() + std::min<size_t>(10000, f.data.names.size()));
  for (size_t i = 0; i < names.size(); i += 100) names[i] += Gb(u8"某");
  lists::WriteListFile(data::InListLibrary(p.dir, Gb(u8"大名单.txt")), names);
  p.form = std::make_unique<TForm1>(p.dir, p.dialogs);
  p.form->show();
  // As the user meets it: the window on the screen and drawn, and the birthday reminder that
  // follows it read and closed, before any work is timed.
  while (!p.form->windowHandle() || !p.form->windowHandle()->isExposed())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();
  if (QWidget* reminder = p.form->ToolsPage1->Reminder()) reminder->close();
  QApplication::processEvents();
  return p;
}

void Timed(benchmark::State& state, const std::function<void()>& setup, const std::function<void()>& work) {
  for (auto _ : state) {
    setup();
    const auto t0 = Clock::now();
    work();
    state.SetIterationTime(Seconds(t0, Clock::now()));
  }
}

void ToRecord(TForm1& form, int recNo) { form.ClientDataSet1.SetRecNo(recNo); }

// --- record upkeep ---

void BM_Save(benchmark::State& state) {
  TForm1& form = *ProgramFor(static_cast<int>(state.range(0))).form;
  Timed(state, [] {}, [&] { form.BitBtn1Click(); });
}

// Posting one new person as a user does: Add, type a name, Save. Reported: the two clicks with
// everything they set off (the grid, the editors, the purge, the post, the backup), without the
// writing of the data file itself, which the process counts as it goes (write_ms); and typing
// the name on its own (type_ms: the name editor's lookup, one keystroke's worth).
void BM_PostOneRecord(benchmark::State& state) {
  Program& p = ProgramFor(static_cast<int>(state.range(0)));
  TForm1& form = *p.form;
  // The editors get their focus events only in the active window.
  form.activateWindow();
  QApplication::processEvents();
  form.BitBtn1Click();  // the first save after loading looks at every record; posting is what is timed
  double clicks = 0, events = 0, write = 0, backup = 0, typing = 0;
  int posted = 0;
  for (auto _ : state) {
    const int before = form.ClientDataSet1.RecordCount();
    const QString name = publicfunction::ToQString(Gb(u8"新客户")) + QString::number(posted);
    const uint64_t written = platform::NanosecondsSpentWriting();
    const uint64_t backedUp = data::NanosecondsSpentBackingUp();
    const auto t0 = Clock::now();
    form.BitBtn2Click();  // 添加, and the name editor takes the focus
    const auto t01 = Clock::now();
    QApplication::processEvents();
    const auto t1 = Clock::now();
    form.DBEdit1->setText(name);
    emit form.DBEdit1->textEdited(name);
    QApplication::processEvents();
    const auto t2 = Clock::now();
    // A click on 保存 takes the focus from the editor, which hands its text to the record.
    form.BitBtn1->setFocus(Qt::MouseFocusReason);
    form.BitBtn1->click();
    const auto t23 = Clock::now();
    QApplication::processEvents();
    const auto t3 = Clock::now();
    // The save's work on files: writing the data file, and keeping its backups (a hard link, and
    // deleting the oldest backup once there are enough, which for a file of 200 MiB is the file
    // system's work of tens of milliseconds).
    const double writing = static_cast<double>(platform::NanosecondsSpentWriting() - written) / 1e9;
    const double backingUp = static_cast<double>(data::NanosecondsSpentBackingUp() - backedUp) / 1e9;
    const double work = Seconds(t0, t1) + Seconds(t2, t3) - writing - backingUp;
    clicks += work;
    // Of which the window's own work after each click (drawing, delayed layout), the same at any
    // number of records.
    events += Seconds(t01, t1) + Seconds(t23, t3);
    write += writing;
    backup += backingUp;
    typing += Seconds(t1, t2);
    state.SetIterationTime(std::max(0.0, work));
    ++posted;
    if (form.ClientDataSet1.RecordCount() != before + 1 ||
        !form.ClientDataSet1.Locate(data::kFieldName, {publicfunction::ToGb(name)}))
      state.SkipWithError("the new person was not stored");
  }
  state.counters["post_ms"] = clicks * 1e3 / posted;
  state.counters["events_ms"] = events * 1e3 / posted;
  state.counters["write_ms"] = write * 1e3 / posted;
  state.counters["backup_ms"] = backup * 1e3 / posted;
  state.counters["type_ms"] = typing * 1e3 / posted;
}

void BM_PurgeThousandEmptyRecords(benchmark::State& state) {
  TForm1& form = *ProgramFor(static_cast<int>(state.range(0))).form;
  data::RecordStore empties;
  empties.CreateDataSet(form.ClientDataSet1.FieldDefs());
  for (int i = 0; i < 1000; ++i) {
    empties.Append();
    // Empty as a purge judges it: a name of blanks only (and an introducer and an address, as
    // Add fills them), so every one of them is removed.
    empties.FieldByName(data::kFieldName).SetAsString(std::string(1 + static_cast<size_t>(i % 3), ' '));
    empties.FieldByName(data::kFieldIntroducer).SetAsString(bench::FixtureFor(100000).data.names[static_cast<size_t>(i) * 97 % 100000]);
    empties.FieldByName(data::kFieldAddress).SetAsString(Gb(u8"地址"));
    empties.Post();
  }
  int before = 0;
  int purged = 0;
  for (auto _ : state) {
    form.ClientDataSet1.InsertRecordsFrom(empties);
    before = form.ClientDataSet1.RecordCount();
    const auto t0 = Clock::now();
    form.PurgeEmptyRecords();
    state.SetIterationTime(Seconds(t0, Clock::now()));
    purged = before - form.ClientDataSet1.RecordCount();
    if (purged != 1000) state.SkipWithError("the purge did not remove the 1,000 empty records");
  }
  state.counters["purged"] = purged;
  state.counters["records_after"] = form.ClientDataSet1.RecordCount();
}

void BM_CompactDataFile(benchmark::State& state) {
  TForm1& form = *ProgramFor(static_cast<int>(state.range(0))).form;
  Timed(state, [] {}, [&] { form.CompactDataFile(); });
}

// --- the name editor ---

// Entering the editor and typing the first letter: the names are collected at that letter.
void BM_EnterNameEditor(benchmark::State& state) {
  TForm1& form = *ProgramFor(static_cast<int>(state.range(0))).form;
  bool flip = false;
  Timed(
      state, [&] { form.DBEdit1Exit(); flip = !flip; },
      [&] {
        form.DBEdit1Enter();
        form.DBEdit1->setText(QString::fromUtf8(flip ? "张" : "王"));
      });
  state.counters["names"] = static_cast<double>(form.NameLookup().size());
  form.DBEdit1Exit();
}

void BM_NameLookupKeystroke(benchmark::State& state) {
  TForm1& form = *ProgramFor(static_cast<int>(state.range(0))).form;
  form.DBEdit1Enter();
  bool flip = false;
  // One character typed: the lookup runs over every name again.
  Timed(state, [&] { flip = !flip; }, [&] { form.DBEdit1->setText(QString::fromUtf8(flip ? "张" : "王")); });
  state.counters["listed"] = form.ListBox3->count();
  form.DBEdit1Exit();
}

// --- introducer tree, lists, grey display ---

void BM_FillIntroducerTree(benchmark::State& state) {
  TForm1& form = *ProgramFor(static_cast<int>(state.range(0))).form;
  Timed(state, [&] { ToRecord(form, 5000); }, [&] { form.FillIntroducerTree(); });
}

void BM_SwitchToTenThousandNames(benchmark::State& state) {
  Program& p = ProgramFor(static_cast<int>(state.range(0)));
  TForm1& form = *p.form;
  form.RefreshListLibrary();
  const auto rowOf = [&](const char8_t* name) {
    const auto entries = app::Entries(form.ListBox1);
    return static_cast<int>(std::find(entries.begin(), entries.end(), Gb(name)) - entries.begin());
  };
  Timed(
      state,
      [&] {
        form.WorkingListFile.clear();
        form.SetWorkingList({});
        form.ListBox1->blockSignals(true);
        form.ListBox1->setCurrentRow(rowOf(u8"空"));
        form.ListBox1->blockSignals(false);
      },
      [&] {
        form.ListBox1->setCurrentRow(rowOf(u8"大名单"));  // the user's click
        QApplication::processEvents();
      });
  state.counters["entries"] = form.ListBox4->count();
}

void BM_GreyDisplayScreenful(benchmark::State& state) {
  TForm1& form = *ProgramFor(static_cast<int>(state.range(0))).form;
  form.SetWorkingList(lists::ReadListFile(data::InListLibrary(ProgramFor(static_cast<int>(state.range(0))).dir, Gb(u8"大名单.txt"))));
  form.CheckBox1->setChecked(true);
  Timed(state, [] {}, [&] { benchmark::DoNotOptimize(form.ListBox4->viewport()->grab()); });
  form.CheckBox1->setChecked(false);
}

// --- search ---
//
// SQLite doing the same work on the same rows. It knows no pinyin and reads the GB18030 bytes as
// UTF-8, so LIKE would compare other rows; instead:
//  - a text without letters: instr over the bytes of the column (CAST AS BLOB), what a developer
//    would write; byte-wise, so it may return rows that split a character, and the rows both
//    sides return are counted and compared;
//  - a text with letters, and the pinyin of one field: SQLite calls our own rule on each row,
//    the same code the engine runs, so only the walk over the rows differs.

// One SQLite function: the value rule of one field (search::ValueRule) or whole-character
// containment (publicfunction::CharacterNeedle), on the raw bytes of a column.
template <typename Rule>
void CallRule(sqlite3_context* context, int, sqlite3_value** args) {
  const auto* rule = static_cast<const Rule*>(sqlite3_user_data(context));
  const auto* bytes = static_cast<const char*>(sqlite3_value_blob(args[0]));
  const std::string_view value(bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(args[0])));
  bool found = false;
  if constexpr (std::is_same_v<Rule, search::ValueRule>)
    found = rule->Matches(value);
  else
    found = rule->FoundIn(value);
  sqlite3_result_int(context, found ? 1 : 0);
}

struct SqliteResult {
  double seconds = 0;
  std::vector<std::string> names;
};

SqliteResult SqliteSearch(const std::string& sqliteFile, const std::string& sql, const std::string& needle) {
  sqlite3* db = nullptr;
  sqlite3_open(sqliteFile.c_str(), &db);
  const search::ValueRule valueRule(needle, false);
  const publicfunction::CharacterNeedle characters(needle);
  sqlite3_create_function(db, "value_rule", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                          const_cast<search::ValueRule*>(&valueRule), CallRule<search::ValueRule>, nullptr, nullptr);
  sqlite3_create_function(db, "has", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                          const_cast<publicfunction::CharacterNeedle*>(&characters),
                          CallRule<publicfunction::CharacterNeedle>, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  SqliteResult result;
  const auto t0 = Clock::now();
  if (sqlite3_bind_parameter_count(select) > 0)
    sqlite3_bind_blob(select, 1, needle.data(), static_cast<int>(needle.size()), SQLITE_STATIC);
  while (sqlite3_step(select) == SQLITE_ROW)
    result.names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
  result.seconds = Seconds(t0, Clock::now());
  sqlite3_finalize(select);
  sqlite3_close(db);
  return result;
}

// instr over the bytes of one column.
std::string Instr(const char* column) {
  return std::string("SELECT c0 FROM contacts WHERE instr(CAST(") + column + " AS BLOB), ?1) > 0";
}

// The same over every column, as the all-fields search looks in every value.
std::string InstrAnyColumn() {
  std::string sql = "SELECT c0 FROM contacts WHERE ";
  for (int c = 0; c < 22; ++c)
    sql += (c ? " OR " : "") + std::string("instr(CAST(c") + std::to_string(c) + " AS BLOB), ?1) > 0";
  return sql;
}

std::string HasAnyColumn() {
  std::string sql = "SELECT c0 FROM contacts WHERE ";
  for (int c = 0; c < 22; ++c) sql += (c ? " OR " : "") + std::string("has(c") + std::to_string(c) + ")";
  return sql;
}

std::string ValueRuleOn(const char* column) {
  return std::string("SELECT c0 FROM contacts WHERE value_rule(") + column + ")";
}

// Both sides' rows, and how many of them the two do not share.
void ReportRows(benchmark::State& state, std::vector<std::string> engine, std::vector<std::string> sqlite) {
  state.counters["found"] = static_cast<double>(engine.size());
  state.counters["sqlite_found"] = static_cast<double>(sqlite.size());
  std::sort(engine.begin(), engine.end());
  std::sort(sqlite.begin(), sqlite.end());
  std::vector<std::string> differ;
  std::set_symmetric_difference(engine.begin(), engine.end(), sqlite.begin(), sqlite.end(), std::back_inserter(differ));
  state.counters["rows_differ"] = static_cast<double>(differ.size());
}

// The whole handler, from the click to the filled list and tree.
void Search(benchmark::State& state, const char* field, const std::string& text, const std::string& sql) {
  const int count = static_cast<int>(state.range(0));
  TForm1& form = *ProgramFor(count).form;
  const auto search = [&] {
    form.SetWorkingList({});
    form.WorkingListFile.clear();
    form.ComboBox1->setCurrentText(QString::fromUtf8(field));
    form.ComboBox2->setCurrentText(publicfunction::ToQString(text));
    const auto t0 = Clock::now();
    form.BitBtn3Click();
    return Seconds(t0, Clock::now());
  };
  // The program's first search also builds what the introducer tree reads of every record (each
  // later one reuses it until a record changes): it is shown apart, and the timed searches are
  // the ones that follow, as a user's are.
  state.counters["first_search_ms"] = search() * 1e3;
  double engine = 0, sqlite = 0;
  SqliteResult last;
  for (auto _ : state) {
    const double seconds = search();
    state.SetIterationTime(seconds);
    engine += seconds;
    last = SqliteSearch(bench::FixtureFor(count).sqliteFile, sql, text);
    sqlite += last.seconds;
  }
  bench::Report(state, engine, sqlite);
  ReportRows(state, app::Entries(form.ListBox4), last.names);
}

void BM_SearchNameWithInitials(benchmark::State& state) {
  Search(state, "姓名", "zs", ValueRuleOn("c0"));
}

void BM_SearchNameFullPinyin(benchmark::State& state) {
  Search(state, "姓名", "zhangwei", ValueRuleOn("c0"));
}

void BM_SearchAllFields(benchmark::State& state) {
  Search(state, "全部", Gb(u8"张"), HasAnyColumn());
}

// The scan alone, the part the SQL query stands for, from the store to the list of names.
void Scan(benchmark::State& state, const char* field, const std::string& text, const std::string& sql) {
  const int count = static_cast<int>(state.range(0));
  TForm1& form = *ProgramFor(count).form;
  const search::Query query{Gb(reinterpret_cast<const char8_t*>(field)), text, false, ""};
  double engine = 0, sqlite = 0;
  std::vector<std::string> found;
  SqliteResult last;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    found = search::MatchingNames(form.ClientDataSet1, query);
    const double seconds = Seconds(t0, Clock::now());
    state.SetIterationTime(seconds);
    engine += seconds;
    last = SqliteSearch(bench::FixtureFor(count).sqliteFile, sql, text);
    sqlite += last.seconds;
  }
  bench::Report(state, engine, sqlite);
  ReportRows(state, std::move(found), std::move(last.names));
}

void BM_ScanNameWithInitials(benchmark::State& state) { Scan(state, "姓名", "zs", ValueRuleOn("c0")); }

void BM_ScanNameMixedPinyin(benchmark::State& state) { Scan(state, "姓名", "zhangw", ValueRuleOn("c0")); }

void BM_ScanNameFullPinyin(benchmark::State& state) { Scan(state, "姓名", "zhangwei", ValueRuleOn("c0")); }

void BM_ScanNameForACharacter(benchmark::State& state) { Scan(state, "姓名", Gb(u8"明"), Instr("c0")); }

void BM_ScanPhoneForDigits(benchmark::State& state) { Scan(state, "电话", "1391", Instr("c6")); }

void BM_ScanFollowUpForAWord(benchmark::State& state) { Scan(state, "跟进记录", Gb(u8"理财"), Instr("c20")); }

void BM_ScanAllFieldsForACharacter(benchmark::State& state) { Scan(state, "全部", Gb(u8"张"), HasAnyColumn()); }

// instr over the bytes also finds 张 (D5 C5) across two characters: more rows than the engine.
void BM_ScanAllFieldsForACharacterBytewise(benchmark::State& state) {
  Scan(state, "全部", Gb(u8"张"), InstrAnyColumn());
}

void BM_ScanAllFieldsForLetters(benchmark::State& state) { Scan(state, "全部", "b", HasAnyColumn()); }

void BM_Refine(benchmark::State& state) {
  TForm1& form = *ProgramFor(static_cast<int>(state.range(0))).form;
  Timed(
      state,
      [&] {
        form.ComboBox1->setCurrentText(QString::fromUtf8("姓名"));
        form.ComboBox2->setCurrentText(QString::fromUtf8("张"));
        form.BitBtn3Click();
        form.ComboBox2->setCurrentText(QString::fromUtf8("明"));
      },
      [&] { form.BitBtn4Click(); });
  state.counters["kept"] = form.ListBox4->count();
}

// --- merge and print ---

void BM_MergeTenThousandIntoTheStore(benchmark::State& state) {
  Program& p = ProgramFor(static_cast<int>(state.range(0)));
  TForm1& form = *p.form;
  // Another installation's file: 10,000 contacts, half of them people the store has already (the
  // store's own first 5,000, same name and introducer), half new.
  bench::Generated mixed;
  const bench::Generated& own = bench::FixtureFor(static_cast<int>(state.range(0))).data;
  const bench::Generated fresh = bench::Generate(10000);
  for (size_t i = 0; i < 5000; ++i) {
    mixed.rows.push_back(own.rows[i]);
    mixed.rows.push_back(fresh.rows[i]);
  }
  data::RecordStore other;
  bench::FillStore(other, mixed);
  const std::string updateFile = data::InProgramDirectory(p.dir, data::kUpdateDirName) + "/other.cds";
  other.SaveToFile(updateFile);
  other.SetFileName("");
  const std::string dataFile = data::InProgramDirectory(p.dir, data::kDataFileName);
  const int stored = form.ClientDataSet1.RecordCount();
  Timed(state, [&] { form.ClientDataSet1.LoadFromFile(dataFile); }, [&] { form.BitBtn5Click(); });
  // New people are added, known ones updated in place: the count says which the merge took.
  state.counters["records"] = form.ClientDataSet1.RecordCount();
  state.counters["added"] = form.ClientDataSet1.RecordCount() - stored;
  platform::DeleteFile(updateFile);
  form.ClientDataSet1.LoadFromFile(dataFile);
}

void BM_PrintTenThousandNames(benchmark::State& state) {
  Program& p = ProgramFor(static_cast<int>(state.range(0)));
  TForm1& form = *p.form;
  form.SetWorkingList(lists::ReadListFile(data::InListLibrary(p.dir, Gb(u8"大名单.txt"))));
  Timed(state, [] {}, [&] { form.GeneratePrintSheet(); });
  state.counters["sheet_KB"] =
      static_cast<double>(platform::ReadWholeFile(data::InProgramDirectory(p.dir, data::kPrintSheetFileName)).size()) / 1e3;
}

#define WINDOW_BENCH(name, iterations) \
  BENCHMARK(name)->Arg(100000)->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond)

WINDOW_BENCH(BM_Save, 5);
WINDOW_BENCH(BM_PostOneRecord, 20);
// The same at a thousand contacts: what posting costs in a window with hardly any records.
BENCHMARK(BM_PostOneRecord)->Arg(1000)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
WINDOW_BENCH(BM_PurgeThousandEmptyRecords, 5);
WINDOW_BENCH(BM_CompactDataFile, 3);
WINDOW_BENCH(BM_EnterNameEditor, 10);
WINDOW_BENCH(BM_NameLookupKeystroke, 10);
WINDOW_BENCH(BM_FillIntroducerTree, 10);
WINDOW_BENCH(BM_SwitchToTenThousandNames, 5);
WINDOW_BENCH(BM_GreyDisplayScreenful, 10);
WINDOW_BENCH(BM_SearchNameWithInitials, 5);
WINDOW_BENCH(BM_SearchNameFullPinyin, 5);
WINDOW_BENCH(BM_SearchAllFields, 5);
WINDOW_BENCH(BM_ScanNameWithInitials, 10);
WINDOW_BENCH(BM_ScanNameMixedPinyin, 10);
WINDOW_BENCH(BM_ScanNameFullPinyin, 10);
WINDOW_BENCH(BM_ScanNameForACharacter, 10);
WINDOW_BENCH(BM_ScanPhoneForDigits, 10);
WINDOW_BENCH(BM_ScanFollowUpForAWord, 10);
WINDOW_BENCH(BM_ScanAllFieldsForACharacter, 10);
WINDOW_BENCH(BM_ScanAllFieldsForACharacterBytewise, 10);
WINDOW_BENCH(BM_ScanAllFieldsForLetters, 5);
WINDOW_BENCH(BM_Refine, 5);
WINDOW_BENCH(BM_MergeTenThousandIntoTheStore, 3);
WINDOW_BENCH(BM_PrintTenThousandNames, 5);

// A million contacts (a data file of about 200 MiB): what a user does most, at the largest size.
#define MILLION_BENCH(name, iterations)                                                         \
  BENCHMARK(name)->Name(#name "/1M")->Arg(1000000)->UseManualTime()->Iterations(iterations)->Unit( \
      benchmark::kMillisecond)

MILLION_BENCH(BM_Save, 3);
MILLION_BENCH(BM_PostOneRecord, 20);
MILLION_BENCH(BM_EnterNameEditor, 3);
MILLION_BENCH(BM_NameLookupKeystroke, 5);
MILLION_BENCH(BM_SearchNameWithInitials, 5);
MILLION_BENCH(BM_SearchAllFields, 3);
MILLION_BENCH(BM_ScanNameWithInitials, 3);
MILLION_BENCH(BM_ScanAllFieldsForACharacter, 3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_bench: %s\n", publicfunction::ToQString(e.what()).toUtf8().constData());
    return 1;
  }
  benchmark::Shutdown();
  Programs().clear();  // the windows go while the application still exists
  return 0;
}
