/*
 * Builds fake contacts that come out the same for the same count, and puts them into a record
 * store. GenerateContacts draws every value from one seeded generator, picking GB18030 characters
 * from fixed pools, and returns rows of 22 texts along with each contact's name. AppendContacts
 * adds those rows to a store whose field definitions it reuses, and FillStore first creates the
 * contact store.
 */
#include "contactgen.h"

#include <random>

#include "contactschema.h"
#include "gbtext.h"

namespace tools {

using publicfunction::Gb;

namespace {

// Cuts the GB18030 form of the text into characters. A byte at 0x81 or above starts a two-byte
// character, and any other byte stands alone. For example, two Chinese characters become two
// elements of two bytes each.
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

GeneratedContacts GenerateContacts(int count) {
  // The seed depends only on count, so equal counts give identical rows, while a different count
  // gives a different sequence from the start.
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
  GeneratedContacts g;
  g.rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string name = pick(surnames) + pick(given);
    if (rng() % 2) name += pick(given);
    // Indices that are never assigned stay empty, which is how a field is left unset.
    std::vector<std::string> r(22);
    r[0] = name;
    r[1] = Gb(rng() % 2 ? u8"男" : u8"女");
    if (rng() % 3 == 0) r[2] = pick(surnames) + pick(given) + pick(given);
    r[3] = std::string(1, static_cast<char>('A' + rng() % 4));
    r[4] = std::to_string(1940 + rng() % 60) + "-" + std::to_string(1 + rng() % 12) + "-" + std::to_string(1 + rng() % 28);
    // A date for this field is written only for the roughly one contact in three that was given a
    // name at index 2.
    if (!r[2].empty()) r[5] = std::to_string(1940 + rng() % 60) + "-" + std::to_string(1 + rng() % 12) + "-1";
    // The result is "1", then two digits from 30 to 89, then eight digits from 10000000 to
    // 99999998, making 11 digits in all.
    r[6] = "1" + std::to_string(30 + rng() % 60) + std::to_string(10000000 + rng() % 89999999);
    r[7] = pick(cities) + pick(cities) + Gb(u8"路") + std::to_string(rng() % 999) + Gb(u8"号");
    r[8] = text(2);
    r[9] = std::to_string(3000 + rng() % 30000);
    r[10] = Gb(rng() % 2 ? u8"是" : u8"否");
    r[11] = Gb(u8"本科");
    r[12] = text(3);
    r[13] = std::string(1, static_cast<char>('A' + rng() % 4));
    if (i > 0) r[14] = g.names[rng() % g.names.size()];  // introducer chains
    // This is filled only from the twelfth contact on, and always names one of the first ten
    // contacts.
    r[15] = i > 10 ? g.names[rng() % 10] : std::string();
    r[16] = text(4);
    r[17] = text(3);
    r[18] = text(5);
    r[19] = text(static_cast<int>(rng() % 20));
    // Adds zero to three lines, dated on the first of months 01 to 03.
    for (int l = 0, lines = static_cast<int>(rng() % 4); l < lines; ++l)
      r[20] += "2026-0" + std::to_string(1 + l) + "-01 " + text(10) + "\r\n";
    r[21] = text(static_cast<int>(rng() % 15));
    g.names.push_back(name);
    g.rows.push_back(std::move(r));
  }
  return g;
}

void AppendContacts(data::RecordStore& store, const GeneratedContacts& g) {
  data::ControlsDisabledScope quiet(store);
  // Collected in a store without an index, where each one goes to the end, and then added in one
  // pass: posting them one by one into the name order would move the records after each of them,
  // which at a million contacts takes hours.
  data::RecordStore added;
  added.CreateDataSet(store.FieldDefs());
  for (const auto& row : g.rows) added.AppendRecordFromTexts(row);
  store.InsertRecordsFrom(added);
}

void FillStore(data::RecordStore& store, const GeneratedContacts& g) {
  data::CreateContactStore(store);
  AppendContacts(store, g);
}

}  // namespace tools
