// How the record store compares with SQLite doing the same work on the same rows, for 1,000,
// 10,000, 100,000 and 1,000,000 generated contacts. Each comparison times both in the same run and
// reports the ratio of the two times, so the figure holds on a busy machine.
//
//   load:    LoadFromFile of the data file      vs  SELECT of every row into memory
//   save:    SaveToFile of the store            vs  INSERT of every row in one transaction
//   locate:  Locate by "姓名"                    vs  SELECT of a row by an indexed name
//   scan:    every field of every record as text (what search does)
//   compact: CompactDataFile                    vs  the same close done by copying every field as
//            text into the scratch store (what the close did before), same files, same syncs
//   memory:  peak resident memory of loading the file, and of the close, against the file's size

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "benchsupport.h"
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "contactschema.h"
#include "datafile.h"
#include "filesystem.h"
#include "gbtext.h"
#include "programfiles.h"
#include "recordstore.h"
#include "upkeep.h"

namespace {

using bench::Clock;
using bench::Exec;
using bench::Fixture;
using bench::FixtureFor;
using bench::Generated;
using bench::Report;
using bench::Seconds;
using bench::SqliteWriteAll;
using publicfunction::Gb;

// The rows read back from SQLite into what the engine holds per record, one buffer each (the
// engine's own row layout), so that both sides build the same thing.
std::vector<std::string> SqliteReadAll(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM contacts ORDER BY c0", -1, &select, nullptr);
  std::vector<std::string> rows;
  data::Row::Builder builder(22);
  while (sqlite3_step(select) == SQLITE_ROW) {
    for (int f = 0; f < 22; ++f) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, f));
      if (text)
        builder.Add(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(select, f))));
      else
        builder.AddUnset();
    }
    rows.push_back(builder.Take());
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return rows;
}

// --- Benchmarks ---

// The close as it was done before: every field of every record copied as text into the scratch
// store (which takes the data file's structure from a load of the data file), the scratch store
// written to "k.cds", the store reloaded from it and written to the data file. Kept here as the
// other side of the comparison: the same files written in the same order, each synced.
void CompactByCopyingText(data::RecordStore& store, data::RecordStore& scratch, const std::string& programDir) {
  data::ControlsDisabledScope suspended(store);
  const std::string dataFile = data::InProgramDirectory(programDir, data::kDataFileName);
  const std::string scratchFile = data::InProgramDirectory(programDir, data::kScratchFileName);
  scratch.Close();
  scratch.LoadFromFile(dataFile);
  scratch.EmptyDataSet();
  const std::string name = store.FieldByName(data::kFieldName).AsString();
  store.First();
  std::vector<std::string> texts(scratch.FieldCount());
  for (int i = 0, count = store.RecordCount(); i < count; ++i) {
    for (size_t f = 0; f < store.FieldCount(); ++f) texts[f] = store.Fields(f).AsString();
    scratch.AppendRecordFromTexts(texts);
    store.Next();
  }
  platform::WriteFileAtomic(scratchFile, scratch.SaveToBytes());
  data::BackUpDataFile(programDir);
  store.LoadFromFile(scratchFile);
  store.SaveToFile(dataFile);
  store.Locate(data::kFieldName, {name});
}

// A program directory holding the fixture's data file, and a store loaded from it as at start-up.
struct ClosingProgram {
  std::string dir;
  data::RecordStore store;
  data::RecordStore scratch;
};

std::unique_ptr<ClosingProgram> OpenProgram(const Fixture& f, const std::string& name) {
  auto p = std::make_unique<ClosingProgram>();
  p->dir = publicfunction::ToGb(bench::Dir().path()) + "/" + name + "/";
  data::EnsureProgramFiles(p->dir);
  const std::string dataFile = data::InProgramDirectory(p->dir, data::kDataFileName);
  platform::WriteFileAtomic(dataFile, platform::ReadWholeFile(f.dataFile));
  p->store.SetIndexFieldNames(data::kFieldName);
  p->store.LoadFromFile(dataFile);
  p->store.SetFileName(dataFile);
  p->store.SetRecNo(p->store.RecordCount() / 2);
  return p;
}

void BM_CompactDataFile(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  auto fast = OpenProgram(f, "fast" + std::to_string(state.range(0)));
  auto text = OpenProgram(f, "text" + std::to_string(state.range(0)));
  // Once untimed, so that both sides meet a newest backup that already holds the data file.
  data::CompactDataFile(fast->store, fast->scratch, fast->dir);
  CompactByCopyingText(text->store, text->scratch, text->dir);
  double engine = 0, byText = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    data::CompactDataFile(fast->store, fast->scratch, fast->dir);
    auto t1 = Clock::now();
    CompactByCopyingText(text->store, text->scratch, text->dir);
    auto t2 = Clock::now();
    engine += Seconds(t0, t1);
    byText += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  // Both sides must have written the same files.
  for (const std::string& file : {data::kDataFileName, data::kScratchFileName})
    if (platform::ReadWholeFile(data::InProgramDirectory(fast->dir, file)) !=
        platform::ReadWholeFile(data::InProgramDirectory(text->dir, file)))
      throw std::runtime_error("the two closes wrote different files");
  if (fast->store.RecNo() != text->store.RecNo()) throw std::runtime_error("the two closes ended on different records");
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engine / n * 1e3;
  state.counters["bytext_ms"] = byText / n * 1e3;
  state.counters["bytext/engine"] = byText / engine;
  state.counters["file_MB"] = static_cast<double>(f.fileBytes) / 1e6;
}


void BM_Load(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  double engine = 0, sqlite = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      data::RecordStore store;
      store.SetIndexFieldNames(data::kFieldName);
      store.LoadFromFile(f.dataFile);
      benchmark::DoNotOptimize(store.RecordCount());
    }
    auto t1 = Clock::now();
    {
      auto rows = SqliteReadAll(f.sqliteFile);
      benchmark::DoNotOptimize(rows.size());
      if (rows.size() != f.data.rows.size()) state.SkipWithError("SQLite read other rows");
    }
    auto t2 = Clock::now();
    engine += Seconds(t0, t1);
    sqlite += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, engine, sqlite);
  state.counters["file_MB"] = static_cast<double>(f.fileBytes) / 1e6;
}

void BM_Save(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  data::RecordStore store;
  store.SetIndexFieldNames(data::kFieldName);
  store.LoadFromFile(f.dataFile);
  const std::string target = f.dataFile + ".saved";
  const std::string sqliteTarget = f.sqliteFile + ".saved";
  double engine = 0, sqlite = 0;
  uint64_t engineSyncs = 0, sqliteSyncs = 0;
  for (auto _ : state) {
    const uint64_t syncsBefore = platform::SyncsSoFar();
    auto t0 = Clock::now();
    store.SaveToFile(target);
    auto t1 = Clock::now();
    engineSyncs = platform::SyncsSoFar() - syncsBefore;
    sqliteSyncs = bench::SqliteSaveAll(sqliteTarget, f.data);
    auto t2 = Clock::now();
    engine += Seconds(t0, t1);
    sqlite += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, engine, sqlite);
  // Both sides pay the same syncs to the disk, or the comparison is void.
  state.counters["engine_syncs"] = static_cast<double>(engineSyncs);
  state.counters["sqlite_syncs"] = static_cast<double>(sqliteSyncs);
  if (engineSyncs != sqliteSyncs) state.SkipWithError("the two saves paid different numbers of syncs");
  // Both files hold every record.
  {
    sqlite3* db = bench::OpenCounted(sqliteTarget, SQLITE_OPEN_READONLY);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM contacts", -1, &count, nullptr);
    sqlite3_step(count);
    const auto rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    if (rows != store.RecordCount()) state.SkipWithError("the two saves hold different numbers of records");
  }
  // Where the engine's time goes: building the packet, and writing the same bytes with the same
  // sync (the floor any save on this disk pays).
  const auto t0 = Clock::now();
  const std::string packet = store.SaveToBytes();
  const auto t1 = Clock::now();
  platform::WriteFileAtomic(target, packet);
  const auto t2 = Clock::now();
  state.counters["encode_ms"] = Seconds(t0, t1) * 1e3;
  state.counters["write_sync_ms"] = Seconds(t1, t2) * 1e3;
}

// Building the packet alone, what every save and close does before it writes.
void BM_Encode(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  data::RecordStore store;
  store.SetIndexFieldNames(data::kFieldName);
  store.LoadFromFile(f.dataFile);
  for (auto _ : state) {
    auto t0 = Clock::now();
    const std::string packet = store.SaveToBytes();
    state.SetIterationTime(Seconds(t0, Clock::now()));
    if (packet.size() != f.fileBytes) throw std::runtime_error("the packet is not the file");
  }
}

// What the Save button asks of the store: drop the empty records (there are none here), post the
// current record, write the data file.
void BM_SaveButtonWork(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  data::RecordStore store;
  store.SetIndexFieldNames(data::kFieldName);
  store.LoadFromFile(f.dataFile);
  const std::string target = f.dataFile + ".saved";
  store.SetFileName(target);
  store.SetRecNo(store.RecordCount() / 2);
  double purge = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    data::PurgeEmptyRecords(store);
    auto t1 = Clock::now();
    store.Edit();
    store.Post();
    store.SaveToFile(target);
    auto t2 = Clock::now();
    purge += Seconds(t0, t1);
    state.SetIterationTime(Seconds(t0, t2));
  }
  state.counters["purge_ms"] = purge / static_cast<double>(state.iterations()) * 1e3;
}

void BM_LocateByName(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  data::RecordStore store;
  store.SetIndexFieldNames(data::kFieldName);
  store.LoadFromFile(f.dataFile);
  sqlite3* db = nullptr;
  sqlite3_open(f.sqliteFile.c_str(), &db);
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid FROM contacts WHERE c0 = ? LIMIT 1", -1, &find, nullptr);
  Exec(db, "BEGIN");  // one read transaction: no lock and journal check per query
  std::vector<std::vector<std::string>> probes;
  for (size_t i = 0; i < 1024; ++i) probes.push_back({f.data.names[(i * 7919) % f.data.names.size()]});
  const std::string field = data::kFieldName;
  size_t i = 0;
  double engine = 0, sqlite = 0;
  constexpr int kBatch = 256;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int k = 0; k < kBatch; ++k) benchmark::DoNotOptimize(store.Locate(field, probes[(i + k) & 1023]));
    auto t1 = Clock::now();
    for (int k = 0; k < kBatch; ++k) {
      const std::string& name = probes[(i + k) & 1023][0];
      sqlite3_bind_text(find, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      benchmark::DoNotOptimize(sqlite3_step(find));
      sqlite3_reset(find);
    }
    auto t2 = Clock::now();
    i += kBatch;
    engine += Seconds(t0, t1) / kBatch;
    sqlite += Seconds(t1, t2) / kBatch;
    state.SetIterationTime(Seconds(t0, t1) / kBatch);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ns"] = engine / n * 1e9;
  state.counters["sqlite_ns"] = sqlite / n * 1e9;
  state.counters["sqlite/engine"] = sqlite / engine;
  sqlite3_finalize(find);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

void BM_ScanAllFieldsAsText(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  data::RecordStore store;
  store.SetIndexFieldNames(data::kFieldName);
  store.LoadFromFile(f.dataFile);
  const std::vector<std::string> names = store.FieldNames();
  for (auto _ : state) {
    auto t0 = Clock::now();
    size_t bytes = 0;
    data::ControlsDisabledScope quiet(store);
    store.First();
    while (!store.Eof()) {
      for (const std::string& name : names) bytes += store.FieldByName(name).AsString().size();
      store.Next();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetIterationTime(Seconds(t0, Clock::now()));
  }
  state.counters["records"] = static_cast<double>(store.RecordCount());
}

long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

// Peak resident memory of loading the data file, measured in a fresh process (this program
// started again with --measure-load) so that nothing else the benchmark holds, and no heap it
// freed earlier, is counted: baseline, load, read the peak.
int MeasureLoad(const char* path) {
  const long base = StatusKb("VmRSS:");
  data::RecordStore store;
  store.SetIndexFieldNames(data::kFieldName);
  store.LoadFromFile(path);
  std::printf("%ld %ld\n", StatusKb("VmHWM:") - base, StatusKb("VmRSS:") - base);
  return 0;
}

// Peak resident memory of the close, in a fresh process: the store is loaded from a copy of the
// data file in a program directory, the peak is reset, the close runs (the engine's or the text
// copy, by the flag), and the peak above the loaded store's baseline is printed together with what
// the loaded store holds.
int MeasureCompact(const char* path, bool byText) {
  const long base = StatusKb("VmRSS:");
  Fixture f;
  f.dataFile = path;
  auto program = OpenProgram(f, byText ? "measure-text" : "measure-fast");
  const long loaded = StatusKb("VmRSS:") - base;
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";  // the peak starts again from here
  }
  if (byText)
    CompactByCopyingText(program->store, program->scratch, program->dir);
  else
    data::CompactDataFile(program->store, program->scratch, program->dir);
  std::printf("%ld %ld\n", StatusKb("VmHWM:") - base, loaded);
  return 0;
}

void BM_PeakMemoryOfCompact(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  double peak[2] = {0, 0}, loaded = 0;
  for (auto _ : state) {
    for (int byText = 0; byText < 2; ++byText) {
      const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --measure-compact" +
                                  (byText ? "-by-text '" : " '") + f.dataFile + "'";
      FILE* child = popen(command.c_str(), "r");
      long p = 0, l = 0;
      if (!child || std::fscanf(child, "%ld %ld", &p, &l) != 2) throw std::runtime_error("measure-compact");
      pclose(child);
      peak[byText] = static_cast<double>(p) / 1024.0;
      loaded = static_cast<double>(l) / 1024.0;
    }
  }
  const double fileMb = static_cast<double>(f.fileBytes) / (1024.0 * 1024.0);
  state.counters["file_MiB"] = fileMb;
  state.counters["loaded_MiB"] = loaded;
  state.counters["peak_MiB"] = peak[0];
  state.counters["bytext_peak_MiB"] = peak[1];
  state.counters["peak/file"] = peak[0] / fileMb;
  state.counters["bytext_peak/file"] = peak[1] / fileMb;
}

void BM_PeakMemoryOfLoad(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  double peakMb = 0, retainedMb = 0;
  for (auto _ : state) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --measure-load '" + f.dataFile + "'";
    FILE* child = popen(command.c_str(), "r");
    long peak = 0, retained = 0;
    if (!child || std::fscanf(child, "%ld %ld", &peak, &retained) != 2) throw std::runtime_error("measure-load");
    pclose(child);
    peakMb = static_cast<double>(peak) / 1024.0;
    retainedMb = static_cast<double>(retained) / 1024.0;
  }
  const double fileMb = static_cast<double>(f.fileBytes) / (1024.0 * 1024.0);
  state.counters["file_MiB"] = fileMb;
  state.counters["peak_MiB"] = peakMb;
  state.counters["retained_MiB"] = retainedMb;
  state.counters["peak/file"] = peakMb / fileMb;
}

}  // namespace

// SQLite runs in the same iterations and is slower, so the iteration counts are fixed rather
// than left to the (engine-only) manual time.
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateByName)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(2000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ScanAllFieldsAsText)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryOfLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactDataFile)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryOfCompact)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
// A million contacts (a data file of about 200 MiB): fewer iterations, SQLite takes seconds each.
BENCHMARK(BM_Load)->Name("BM_Load/1M")->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Name("BM_Encode/1M")->Arg(1000000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveButtonWork)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveButtonWork)->Name("BM_SaveButtonWork/1M")->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Name("BM_Save/1M")->Arg(1000000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactDataFile)->Name("BM_CompactDataFile/1M")->Arg(1000000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryOfLoad)->Name("BM_PeakMemoryOfLoad/1M")->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryOfCompact)->Name("BM_PeakMemoryOfCompact/1M")->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--measure-load") return MeasureLoad(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--measure-compact") return MeasureCompact(argv[2], false);
  if (argc == 3 && std::string(argv[1]) == "--measure-compact-by-text") return MeasureCompact(argv[2], true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
