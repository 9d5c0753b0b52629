// How the record store compares with SQLite doing the same work on the same rows, for 1,000,
// 10,000 and 100,000 generated contacts. Each comparison times both in the same run and reports
// the ratio SQLite time / engine time, so the figure holds on a busy machine.
//
//   load:   LoadFromFile of the data file      vs  SELECT of every row into memory
//   save:   SaveToFile of the store            vs  INSERT of every row in one transaction
//   locate: Locate by "姓名"                    vs  SELECT of a row by an indexed name
//   scan:   every field of every record as text (what search does)
//   memory: peak resident memory of loading the file, against the file's size

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "benchsupport.h"
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "contactschema.h"
#include "filesystem.h"
#include "gbtext.h"
#include "recordstore.h"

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

std::vector<std::vector<std::string>> SqliteReadAll(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM contacts ORDER BY c0", -1, &select, nullptr);
  std::vector<std::vector<std::string>> rows;
  while (sqlite3_step(select) == SQLITE_ROW) {
    std::vector<std::string> row(22);
    for (int f = 0; f < 22; ++f) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, f));
      if (text) row[static_cast<size_t>(f)].assign(text, static_cast<size_t>(sqlite3_column_bytes(select, f)));
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return rows;
}

// --- Benchmarks ---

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
  for (auto _ : state) {
    auto t0 = Clock::now();
    store.SaveToFile(target);
    auto t1 = Clock::now();
    SqliteWriteAll(sqliteTarget, f.data);
    auto t2 = Clock::now();
    engine += Seconds(t0, t1);
    sqlite += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, engine, sqlite);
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

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--measure-load") return MeasureLoad(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
