#pragma once
// What the benchmarks share: generated contacts with realistic Chinese names, phones, introducer
// chains and memos, the same rows in a data file and in SQLite, and the report of both timings.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <chrono>
#include <string>
#include <vector>

#include "recordstore.h"

namespace bench {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b);

struct Generated {
  std::vector<std::vector<std::string>> rows;  // 22 texts per contact, "" for unset
  std::vector<std::string> names;
};

// The same contacts for the same count, run after run.
Generated Generate(int count);

struct Fixture {
  Generated data;
  std::string dataFile;  // our packet
  std::string sqliteFile;
  uint64_t fileBytes = 0;
};

// Built once per count and kept for the run: the data file and the SQLite database.
Fixture& FixtureFor(int count);
QTemporaryDir& Dir();

void Exec(sqlite3* db, const char* sql);
// Writes the rows to a SQLite database in one transaction, with an index on the name.
void SqliteWriteAll(const std::string& path, const Generated& g);
void FillStore(data::RecordStore& store, const Generated& g);

// Engine and SQLite seconds summed over the iterations, as counters with their ratio.
void Report(benchmark::State& state, double engine, double sqlite);

}  // namespace bench
