#include "benchsupport.h"

#include <map>

#include "contactschema.h"
#include "filesystem.h"
#include "gbtext.h"

namespace bench {

using publicfunction::Gb;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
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

void SqliteWriteAll(const std::string& path, const Generated& g) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, "DROP TABLE IF EXISTS contacts");
  Exec(db, "BEGIN");
  Exec(db, kCreateTable);
  Exec(db, "CREATE INDEX by_name ON contacts(c0)");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO contacts VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                     nullptr);
  for (const auto& row : g.rows) {
    for (int f = 0; f < 22; ++f) {
      const std::string& v = row[static_cast<size_t>(f)];
      if (v.empty())
        sqlite3_bind_null(insert, f + 1);
      else
        sqlite3_bind_text(insert, f + 1, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

Fixture& FixtureFor(int count) {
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
  f.fileBytes = platform::ReadWholeFile(f.dataFile).size();
  SqliteWriteAll(f.sqliteFile, f.data);
  return f;
}

void Report(benchmark::State& state, double engine, double sqlite) {
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engine / n * 1e3;
  state.counters["sqlite_ms"] = sqlite / n * 1e3;
  state.counters["sqlite/engine"] = sqlite / engine;
}

}  // namespace bench
