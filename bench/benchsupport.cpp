/*
 * Builds what the benchmarks share: generated contacts written once per count to a data file and a
 * SQLite database, both in one temporary directory kept for the whole run. SQLite rows go in
 * through a single prepared statement inside one transaction. The save that mirrors the engine
 * opens its database through a VFS wrapped around SQLite's default one. Its file methods forward
 * to the default VFS's file and add each sync to a shared atomic counter, and the folder sync
 * after the rename is added to the same counter. Report turns the summed seconds into milliseconds
 * per iteration and their ratio.
 */
#include "benchsupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "contactschema.h"
#include "filesystem.h"
#include "gbtext.h"

namespace bench {

using publicfunction::Gb;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

QTemporaryDir& Dir() {
  // Static, so every caller gets the same directory, created on the first call and kept until the
  // process exits.
  static QTemporaryDir dir;
  return dir;
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  // The message SQLite allocated is copied, then freed before the throw; a null message falls back
  // to generic text.
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "sqlite error";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

const char* const kCreateTable =
    "CREATE TABLE contacts(c0 TEXT,c1 TEXT,c2 TEXT,c3 TEXT,c4 TEXT,c5 TEXT,c6 TEXT,c7 TEXT,c8 TEXT,"
    "c9 TEXT,c10 TEXT,c11 TEXT,c12 TEXT,c13 TEXT,c14 TEXT,c15 TEXT,c16 TEXT,c17 TEXT,c18 TEXT,"
    "c19 TEXT,c20 TEXT,c21 TEXT)";

namespace {

// Every generated row into the table, one prepared statement; an empty value is NULL.
void InsertRows(sqlite3* db, const Generated& g) {
  sqlite3_stmt* insert = nullptr;
  // The 22 placeholders match the columns c0 to c21 of kCreateTable.
  sqlite3_prepare_v2(db, "INSERT INTO contacts VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                     nullptr);
  for (const auto& row : g.rows) {
    for (int f = 0; f < 22; ++f) {
      const std::string& v = row[static_cast<size_t>(f)];
      // An empty field is stored as NULL, which SqliteReadAll turns back into an unset field
      // rather than an empty one.
      if (v.empty())
        sqlite3_bind_null(insert, f + 1);
      else
        sqlite3_bind_text(insert, f + 1, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    sqlite3_step(insert);
    // Reset lets the same statement run for the next row; each of the 22 bindings is overwritten
    // before the next step.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
}

// The table and its index made and filled in one transaction; the database closed.
void FillAndClose(sqlite3* db, const Generated& g) {
  Exec(db, "BEGIN");
  Exec(db, kCreateTable);
  Exec(db, "CREATE INDEX by_name ON contacts(c0)");
  InsertRows(db, g);
  Exec(db, "COMMIT");
  // The handle is closed here, so callers must not use db afterwards.
  sqlite3_close(db);
}

}  // namespace

void SqliteWriteAll(const std::string& path, const Generated& g) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Dropping first lets an existing file be rewritten, where CREATE TABLE would otherwise fail.
  Exec(db, "DROP TABLE IF EXISTS contacts");
  FillAndClose(db, g);
}

namespace {

// A VFS that is SQLite's default one but counts the syncs of every file it opened.
std::atomic<uint64_t> sqliteSyncs{0};
sqlite3_vfs* baseVfs = nullptr;
sqlite3_io_methods countingMethods;

// SQLite allocates szOsFile bytes per open file: this struct first, then the default VFS's own
// file directly after it.
struct CountedFile {
  sqlite3_file base;   // what SQLite sees: our methods
  sqlite3_file* real;  // the default VFS's file, right behind
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CountedFile*>(f)->real; }

int CountedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* counted = reinterpret_cast<CountedFile*>(file);
  // The real file starts just past CountedFile, inside the block whose size is set in CountingVfs.
  counted->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(CountedFile));
  const int rc = baseVfs->xOpen(baseVfs, name, counted->real, flags, outFlags);
  // A null method table tells SQLite the open failed, so it never calls xClose on this file.
  if (rc != SQLITE_OK || !counted->real->pMethods) {
    counted->base.pMethods = nullptr;
    return rc;
  }
  // The table is copied from the first file that opens successfully and then shared by every later
  // file.
  static std::once_flag once;
  std::call_once(once, [&] {
    countingMethods = *counted->real->pMethods;
    // At version 1 SQLite never calls the shared-memory or fetch methods, which are copied
    // unwrapped and would receive the wrapper instead of the real file.
    countingMethods.iVersion = std::min(countingMethods.iVersion, 1);  // no shared memory (WAL) needed
    countingMethods.xClose = [](sqlite3_file* f) {
      sqlite3_file* real = Real(f);
      return real->pMethods->xClose(real);
    };
    countingMethods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return Real(f)->pMethods->xRead(Real(f), b, n, o);
    };
    countingMethods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    };
    countingMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
    countingMethods.xSync = [](sqlite3_file* f, int flags) {
      // Counted before forwarding, so a failed sync still counts.
      ++sqliteSyncs;
      return Real(f)->pMethods->xSync(Real(f), flags);
    };
    countingMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
    countingMethods.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
    countingMethods.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
    countingMethods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
    };
    countingMethods.xFileControl = [](sqlite3_file* f, int op, void* a) {
      return Real(f)->pMethods->xFileControl(Real(f), op, a);
    };
    countingMethods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    countingMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
  });
  counted->base.pMethods = &countingMethods;
  (void)vfs;
  return rc;
}

sqlite3_vfs* CountingVfs() {
  static sqlite3_vfs vfs = [] {
    baseVfs = sqlite3_vfs_find(nullptr);
    sqlite3_vfs v = *baseVfs;
    v.iVersion = std::min(v.iVersion, 3);
    v.zName = "counting";
    // With a 16-byte CountedFile and a default szOsFile of 120, each open file gets 136 bytes.
    v.szOsFile = static_cast<int>(sizeof(CountedFile)) + baseVfs->szOsFile;
    v.xOpen = CountedOpen;
    return v;
  }();
  static std::once_flag registered;
  // Registered once and not made the default, so only OpenCounted uses it.
  std::call_once(registered, [] { sqlite3_vfs_register(&vfs, 0); });
  return &vfs;
}

}  // namespace

sqlite3* OpenCounted(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, CountingVfs()->zName) != SQLITE_OK)
    throw std::runtime_error("cannot open " + path);
  return db;
}

uint64_t SqliteSyncsSoFar() { return sqliteSyncs; }

uint64_t SqliteSaveAll(const std::string& path, const Generated& g) {
  const uint64_t before = sqliteSyncs;
  const std::string temporary = path + ".new";
  // Removes any temporary file left by an earlier run, so the new database starts empty.
  std::remove(temporary.c_str());
  sqlite3* db = OpenCounted(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // With no journal, the commit's syncs are the only ones SQLite asks for.
  Exec(db, "PRAGMA journal_mode=OFF");
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "PRAGMA cache_size=-4194304");  // 4 GiB at most: the whole database stays in memory until the commit
  FillAndClose(db, g);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename " + temporary);
  // The rename is made durable as the engine makes it: the folder synced.
  const std::string folder = path.substr(0, path.find_last_of('/'));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ++sqliteSyncs;
    ::fsync(fd);
    ::close(fd);
  }
  return sqliteSyncs - before;
}

Fixture& FixtureFor(int count) {
  // Entries of a std::map keep their addresses as others are inserted, so returned references stay
  // valid.
  static std::map<int, Fixture> fixtures;
  auto it = fixtures.find(count);
  if (it != fixtures.end()) return it->second;
  Fixture& f = fixtures[count];
  f.data = Generate(count);
  const std::string dir = publicfunction::ToGb(Dir().path()) + "/";
  f.dataFile = dir + "contacts" + std::to_string(count) + ".cds";
  f.sqliteFile = dir + "contacts" + std::to_string(count) + ".sqlite";
  data::RecordStore store;
  FillStore(store, f.data);
  store.SaveToFile(f.dataFile);
  // The size actually written to disk, which BM_Encode checks against the packet's size.
  f.fileBytes = platform::ReadWholeFile(f.dataFile).size();
  SqliteWriteAll(f.sqliteFile, f.data);
  return f;
}

void Report(benchmark::State& state, double engine, double sqlite) {
  const double n = static_cast<double>(state.iterations());
  // For example, 0.5 s summed over 10 iterations gives 50 ms.
  state.counters["engine_ms"] = engine / n * 1e3;
  state.counters["sqlite_ms"] = sqlite / n * 1e3;
  state.counters["sqlite/engine"] = sqlite / engine;
}

}  // namespace bench
