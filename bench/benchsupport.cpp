#include "benchsupport.h"

#include <map>
#include <random>

#include "contactschema.h"
#include "filesystem.h"
#include "gbtext.h"

namespace bench {

using publicfunction::Gb;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

namespace {

std::vector<std::string> Split(std::u8string_view chars) {
  // One GB18030 character per element.
  const std::string gb = Gb(chars);
  std::vector<std::string> out;
  for (size_t i = 0; i < gb.size();) {
    const size_t n = static_cast<unsigned char>(gb[i]) >= 0x81 ? 2 : 1;
    out.push_back(gb.substr(i, n));
    i += n;
  }
  return out;
}


}  // namespace

Generated Generate(int count) {
  std::mt19937 rng(20261212u + static_cast<unsigned>(count));
  const auto surnames = Split(u8"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
  const auto given = Split(u8"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华建国建华志强文军春梅海燕玉兰红梅红霞凤英淑珍晓明丹丹宇轩子涵欣怡浩然梓萱一诺思远雨泽佳琪");
  const auto cities = Split(u8"北京上海广州深圳杭州南京成都武汉西安重庆天津苏州长沙郑州青岛");
  const auto words = Split(u8"客户需要保险理财产品电话回访已经购买计划下次联系家庭孩子教育养老健康医疗车辆房贷收入稳定兴趣较高");
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  auto text = [&](int chars) {
    std::string s;
    for (int i = 0; i < chars; ++i) s += pick(words);
    return s;
  };
  Generated g;
  g.rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string name = pick(surnames) + pick(given);
    if (rng() % 2) name += pick(given);
    std::vector<std::string> r(22);
    r[0] = name;
    r[1] = Gb(rng() % 2 ? u8"男" : u8"女");
    if (rng() % 3 == 0) r[2] = pick(surnames) + pick(given) + pick(given);
    r[3] = std::string(1, static_cast<char>('A' + rng() % 4));
    r[4] = std::to_string(1940 + rng() % 60) + "-" + std::to_string(1 + rng() % 12) + "-" + std::to_string(1 + rng() % 28);
    if (!r[2].empty()) r[5] = std::to_string(1940 + rng() % 60) + "-" + std::to_string(1 + rng() % 12) + "-1";
    r[6] = "1" + std::to_string(30 + rng() % 60) + std::to_string(10000000 + rng() % 89999999);
    r[7] = pick(cities) + pick(cities) + Gb(u8"路") + std::to_string(rng() % 999) + Gb(u8"号");
    r[8] = text(2);
    r[9] = std::to_string(3000 + rng() % 30000);
    r[10] = Gb(rng() % 2 ? u8"是" : u8"否");
    r[11] = Gb(u8"本科");
    r[12] = text(3);
    r[13] = std::string(1, static_cast<char>('A' + rng() % 4));
    if (i > 0) r[14] = g.names[rng() % g.names.size()];  // introducer chains
    r[15] = i > 10 ? g.names[rng() % 10] : std::string();
    r[16] = text(4);
    r[17] = text(3);
    r[18] = text(5);
    r[19] = text(static_cast<int>(rng() % 20));
    for (int l = 0, lines = static_cast<int>(rng() % 4); l < lines; ++l)
      r[20] += "2026-0" + std::to_string(1 + l) + "-01 " + text(10) + "\r\n";
    r[21] = text(static_cast<int>(rng() % 15));
    g.names.push_back(name);
    g.rows.push_back(std::move(r));
  }
  return g;
}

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

void FillStore(data::RecordStore& store, const Generated& g) {
  data::CreateContactStore(store);
  data::ControlsDisabledScope quiet(store);
  for (const auto& row : g.rows) {
    store.Append();
    for (size_t f = 0; f < 22; ++f)
      if (!row[f].empty()) store.Fields(f).SetAsString(row[f]);
    store.Post();
  }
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
