#pragma once
// What the benchmarks share: generated contacts with realistic Chinese names, phones, introducer
// chains and memos, the same rows in a data file and in SQLite, and the report of both timings.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <chrono>
#include <string>
#include <vector>

#include "contactgen.h"
#include "recordstore.h"

namespace bench {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b);

using Generated = tools::GeneratedContacts;
inline Generated Generate(int count) { return tools::GenerateContacts(count); }
using tools::FillStore;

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

// A save done by SQLite the way the engine saves: a new database file beside the old one, written
// in one transaction without a journal and with a page cache that holds it all (so nothing spills
// and syncs early), synced once at the commit, renamed over the old file, the folder synced.
// Returns how many syncs it asked of the disk (counted by a VFS around SQLite's own).
uint64_t SqliteSaveAll(const std::string& path, const Generated& g);
// Opens a database through that counting VFS.
sqlite3* OpenCounted(const std::string& path, int flags);
uint64_t SqliteSyncsSoFar();

// Engine and SQLite seconds summed over the iterations, as counters with their ratio.
void Report(benchmark::State& state, double engine, double sqlite);

}  // namespace bench
