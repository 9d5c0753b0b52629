// The checked-in pinyin table against the Han database it was made from (Debian's unicode-data):
// every GB18030 code reads as exactly the Mandarin readings the database gives its character.
// The readings are worked out here on their own, not by the generator's code.

#include <bzlib.h>
#include <gtest/gtest.h>

#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "publicfunction.h"
#include "testsupport.h"

using namespace publicfunction;

namespace {

using Readings = std::set<std::string>;

constexpr const char* kDatabaseFiles[] = {"/usr/share/unicode/Unihan_Readings.txt",
                                          "/usr/share/unicode/Unihan_Readings.txt.bz2"};

// Reads the whole file as raw bytes. If nothing can be read the result is empty, and the test
// stops on that.
std::string ReadPlain(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Decompresses the file in 64 KiB chunks until the reader leaves BZ_OK. A missing file or a failed
// open also gives an empty result.
std::string ReadBzip2(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return {};
  int error = BZ_OK;
  BZFILE* bz = BZ2_bzReadOpen(&error, file.get(), 0, 0, nullptr, 0);
  std::string text;
  char chunk[1 << 16];
  while (error == BZ_OK) {
    const int n = BZ2_bzRead(&error, bz, chunk, sizeof chunk);
    if (n > 0) text.append(chunk, static_cast<size_t>(n));
  }
  // Only a stream read through to BZ_STREAM_END counts, so a truncated or corrupt file gives empty
  // text, the same as a missing one.
  const bool complete = error == BZ_STREAM_END;
  BZ2_bzReadClose(&error, bz);
  return complete ? text : std::string();
}

// A reading as the table writes it: no tone marks, ü as v, ê as e, lower case. "" when the
// reading holds anything else.
std::string Toneless(const QString& reading) {
  std::string out;
  // Form D splits a toned vowel into its letter plus combining marks, so tone marks come out as
  // non-spacing marks and are dropped. For example, "lǚ" becomes l, u, U+0308 and a caron, which
  // gives "lv".
  for (const QChar c : reading.normalized(QString::NormalizationForm_D)) {
    if (c.unicode() == 0x0308) {  // the diaeresis of ü
      // A diaeresis is only accepted right after a 'u'. The dropped tone marks are never pushed,
      // so a mark between the two does not break this.
      if (out.empty() || out.back() != 'u') return {};
      out.back() = 'v';
    } else if (c.category() == QChar::Mark_NonSpacing) {
    } else if (c.toLower().unicode() >= 'a' && c.toLower().unicode() <= 'z') {
      out.push_back(static_cast<char>(c.toLower().unicode()));
    } else {
      return {};
    }
  }
  return out;
}

struct Database {
  std::string version;
  // Today's dictionaries (kMandarin, kXHC1983, kTGHZ2013); kHanyuPinyin only where they give nothing.
  std::map<char32_t, Readings> readings;
  // Readings from kHanyuPinyin, kept apart so they are used only where the other three
  // dictionaries give nothing.
  std::map<char32_t, Readings> fallback;
  std::vector<std::string> unreadable;  // readings Toneless cannot take
};

Database Parse(const std::string& text) {
  Database db;
  std::istringstream lines(text);
  std::string line;
  const std::string versionTag = "# Unicode version: ";
  while (std::getline(lines, line)) {
    // The version is read from a comment line, so it must be taken before comment lines are
    // skipped.
    if (line.rfind(versionTag, 0) == 0) db.version = line.substr(versionTag.size());
    if (line.empty() || line[0] == '#') continue;
    const size_t tab1 = line.find('\t');
    const size_t tab2 = line.find('\t', tab1 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
    const std::string field = line.substr(tab1 + 1, tab2 - tab1 - 1);
    const bool plainList = field == "kMandarin";
    if (!plainList && field != "kHanyuPinyin" && field != "kXHC1983" && field != "kTGHZ2013") continue;
    // Each line has the form "U+XXXX", a tab, the field, a tab and the value. The "U+" is skipped
    // and the code is parsed as hex.
    const auto code = static_cast<char32_t>(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
    std::istringstream entries(line.substr(tab2 + 1));
    std::string entry;
    while (entries >> entry) {
      // kMandarin lists readings; the others "where:reading,reading".
      const std::string list = plainList ? entry : entry.substr(entry.find(':') + 1);
      for (const QString& reading : QString::fromStdString(list).split(QLatin1Char(','))) {
        const std::string syllable = Toneless(reading);
        if (syllable.empty())
          db.unreadable.push_back(reading.toStdString());
        else
          (field == "kHanyuPinyin" ? db.fallback : db.readings)[code].insert(syllable);
      }
    }
  }
  // Looking up db.readings[code] makes an empty entry if none exists, and it is then filled from
  // the fallback. Characters that already have readings keep them.
  for (auto& [code, syllables] : db.fallback)
    if (db.readings[code].empty()) db.readings[code] = syllables;
  return db;
}

// The readings are gathered into a set, so neither order nor duplicates affect the comparison.
Readings TableReadings(const std::string& bytes) {
  Readings out;
  for (std::uint16_t id : PinyinReadingsOf(bytes).syllables) out.emplace(PinyinSyllable(id));
  return out;
}

// For example, {"chan","dan"} becomes "{chan,dan}".
std::string Joined(const Readings& readings) {
  std::string out;
  for (const std::string& r : readings) out += (out.empty() ? "" : ",") + r;
  return "{" + out + "}";
}

}  // namespace

TEST(PinyinTable, MatchesTheHanDatabase) {
  std::string path;
  for (const char* candidate : kDatabaseFiles)
    if (std::filesystem::exists(candidate)) {
      path = candidate;
      break;
    }
  if (path.empty()) GTEST_SKIP() << "Unihan_Readings.txt not found in /usr/share/unicode: install unicode-data";
  const std::string text = path.ends_with(".bz2") ? ReadBzip2(path) : ReadPlain(path);
  ASSERT_FALSE(text.empty()) << path << " could not be read";
  const Database db = Parse(text);
  // A lower bound that catches a file that parsed into almost nothing.
  ASSERT_GT(db.readings.size(), 40000U) << path;
  EXPECT_TRUE(db.unreadable.empty()) << db.unreadable.size() << " readings not understood, e.g. "
                                     << db.unreadable.front();
  // The checked-in table is tied to one database version, and a different file cannot be compared
  // against it.
  ASSERT_EQ(db.version, PinyinTableUnicodeVersion())
      << path << " is another version of the database: run tools/pinyin/gen_pinyin_table.py";

  std::vector<std::string> wrong;  // the first few
  size_t wrongCount = 0;
  std::set<char32_t> reached;
  // Compares one code's table readings with the database readings for the character it decodes to.
  // Each database character found is recorded in reached.
  const auto check = [&](const std::string& bytes, char32_t code) {
    Readings expected;
    if (const auto it = db.readings.find(code); it != db.readings.end()) {
      expected = it->second;
      reached.insert(code);
    }
    // The first level of GB2312 also keeps the initial of the old ranges.
    const bool firstLevelTrail = bytes.size() == 2 && static_cast<unsigned char>(bytes[1]) >= 0xA1;
    const std::string old = firstLevelTrail ? PinyinInitialOfChar(bytes) : "";
    if (!old.empty()) {
      const char letter = static_cast<char>(old[0] - 'A' + 'a');
      if (std::none_of(expected.begin(), expected.end(), [&](const std::string& s) { return s[0] == letter; }))
        expected.insert(std::string(1, letter));
    }
    const Readings actual = TableReadings(bytes);
    if (actual == expected) return;
    // Only the first 20 mismatches are kept for the message, but every mismatch is counted.
    if (++wrongCount <= 20)
      wrong.push_back(testsupport::Hex(bytes) + " U+" + QString::number(code, 16).toUpper().toStdString() + ": " +
                      Joined(actual) + " instead of " + Joined(expected));
  };
  // Two-byte and four-byte codes of the basic plane as the program decodes them.
  QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
  // The stateless decoder treats each call on its own, so a partial sequence cannot carry over
  // into the next code. Anything other than exactly one character gives 0.
  const auto decodeOne = [&](const std::string& bytes) -> char32_t {
    const QString s = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const auto units = s.toUcs4();
    return units.size() == 1 ? static_cast<char32_t>(units[0]) : 0;
  };
  // The two-byte codes: lead bytes 81 to FE and trail bytes 40 to FE, skipping 7F.
  for (unsigned b1 = 0x81; b1 <= 0xFE; ++b1)
    for (unsigned b2 = 0x40; b2 <= 0xFE; ++b2) {
      if (b2 == 0x7F) continue;
      const std::string bytes{static_cast<char>(b1), static_cast<char>(b2)};
      check(bytes, decodeOne(bytes));
    }
  // The four-byte codes of the basic plane, with lead bytes 81 to 84.
  for (unsigned b1 = 0x81; b1 <= 0x84; ++b1)
    for (unsigned b2 = 0x30; b2 <= 0x39; ++b2)
      for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3)
        for (unsigned b4 = 0x30; b4 <= 0x39; ++b4) {
          const std::string bytes{static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                                  static_cast<char>(b4)};
          check(bytes, decodeOne(bytes));
        }
  // The other planes follow one after another from 90 30 81 30 (U+10000) on.
  char32_t code = 0x10000;
  // Supplementary codes are counted rather than decoded. The last byte varies fastest, and
  // counting stops after U+10FFFF.
  for (unsigned b1 = 0x90; b1 <= 0xE3; ++b1)
    for (unsigned b2 = 0x30; b2 <= 0x39; ++b2)
      for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3)
        for (unsigned b4 = 0x30; b4 <= 0x39 && code <= 0x10FFFF; ++b4, ++code)
          check({static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3), static_cast<char>(b4)}, code);
  // Checks the counting against the decoder at one point.
  EXPECT_EQ(decodeOne("\x95\x32\x82\x36"), U'\U00020000') << "the planes above as the program decodes them";

  // The lambda is called right away to build the failure message from the kept mismatches.
  EXPECT_EQ(wrongCount, 0U) << [&] {
    std::string all;
    for (const std::string& w : wrong) all += w + "\n";
    return all;
  }();
  // Every database character must be reached by at least one code. reached only holds characters
  // that have readings.
  EXPECT_EQ(reached.size(), db.readings.size()) << "characters of the database that no GB18030 code reaches";
}
