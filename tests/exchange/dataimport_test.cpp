// "rivavaru-data import": a data file enriched from a phone's cards, never while the program has
// it, and a dry run that leaves every byte as it was.

#include <gtest/gtest.h>

#include "contactschema.h"
#include "dataimport.h"
#include "datafile.h"
#include "error.h"
#include "exchangetest.h"
#include "programfiles.h"
#include "programlock.h"
#include "recordstore.h"
#include "testsupport.h"

using exchangetest::P;
using exchangetest::Show;
using testsupport::Gb;

namespace {

// 张三 with a note, a number and an e-mail address; a card that lost its end; 王五 after it.
const std::string kCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE5\xBC\xA0\xE4\xB8\x89\r\n"  // 张三
    "TEL;TYPE=CELL:+86 139-0000-6666\r\nEMAIL:zs@example.cn\r\n"
    "NOTE:\xE5\x96\x9C\xE6\xAC\xA2\xE5\x96\x9D\xE8\x8C\xB6\r\nEND:VCARD\r\n"  // 喜欢喝茶
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE6\x9D\x8E\xE5\x9B\x9B\r\nTEL:13700137000\r\n"  // 李四, no end
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE7\x8E\x8B\xE4\xBA\x94\r\nEND:VCARD\r\n";  // 王五

// Each test starts in a fresh folder holding a data file with one record, 张三 with a number and a
// remark, and the cards file written from kCards. dir_ is declared before dataFile_ and cards_
// because members are initialized in declaration order and both paths are built from it.
class DataImport : public ::testing::Test {
 protected:
  DataImport() {
    data::RecordStore store;
    data::CreateContactStore(store);
    exchangetest::Fill(store, {P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000"}, {u8"备注", u8"老客户"}})});
    store.SaveToFile(dataFile_);
    testsupport::WriteBytes(cards_, kCards);
  }
  // Loads the data file afresh on each call, so a test sees what reached the disk rather than any
  // state held in memory.
  std::vector<exchange::Person> Records() {
    data::RecordStore store;
    store.LoadFromFile(dataFile_);
    return exchangetest::Records(store);
  }
  testsupport::TempDir dir_;
  const std::string dataFile_ = dir_.File(data::kDataFileName);
  const std::string cards_ = dir_.File(Gb(u8"手机.vcf"));
};

TEST_F(DataImport, KeepsWhatIsStoredAndAddsWhatTheCardsBring) {
  // Traced: the unended card still adds 李四 and is counted as incomplete. 张三 gains the card's
  // number as 13900006666 after the stored one. The note is added under 老客户 with CR LF, and the
  // e-mail becomes a "邮箱:" line, the one value counted as put into the remarks.
  const exchange::ImportSummary summary = tools::ImportIntoDataFile(cards_, dataFile_, false);
  EXPECT_EQ(exchange::SummaryText(summary), Gb(u8"导入完成: 新增 2 人, 补充 1 人, 1 个值记入备注; 1 张名片不完整"));
  EXPECT_EQ(Show(Records()),
            Show({P({{u8"姓名", u8"李四"}, {u8"电话", u8"13700137000"}}), P({{u8"姓名", u8"王五"}}),
                  P({{u8"姓名", u8"张三"}, {u8"电话", u8"13800138000 13900006666"},
                     {u8"备注", u8"老客户\r\n喜欢喝茶\r\n邮箱: zs@example.cn"}})}));
  EXPECT_EQ(data::Backups(dir_.Path()).size(), 1U) << "the data file was kept before it was replaced";
}

TEST_F(DataImport, ADryRunCountsAndChangesNoByte) {
  const std::string before = testsupport::ReadBytes(dataFile_);
  // A dry run reports the same counts as a real import, through PreviewText's 将… wording.
  const exchange::ImportSummary summary = tools::ImportIntoDataFile(cards_, dataFile_, true);
  EXPECT_EQ(exchange::PreviewText(summary), Gb(u8"将新增 2 人, 补充 1 人, 1 个值记入备注; 1 张名片不完整"));
  EXPECT_EQ(testsupport::ReadBytes(dataFile_), before);
  EXPECT_TRUE(data::Backups(dir_.Path()).empty());
}

TEST_F(DataImport, RefusedWhileTheProgramHoldsTheFolderAndOnBadInput) {
  const std::string before = testsupport::ReadBytes(dataFile_);
  {
    // The lock lives only inside this block and is released at its closing brace, so the bad-input
    // cases below fail because of their input and not because of the lock.
    platform::ProgramLock program(dir_.Path());
    ASSERT_TRUE(program.TryLock());
    EXPECT_THROW(tools::ImportIntoDataFile(cards_, dataFile_, false), platform::Error);
  }
  const std::string binary = dir_.File("photo.csv");
  testsupport::WriteBytes(binary, std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  const std::string notData = dir_.File("other.cds");
  testsupport::WriteBytes(notData, "not a data packet");
  struct Case {
    const char* what;
    std::string source, target;
  };
  // Each case must throw platform::Error, and none may touch either target; the checks after the
  // loop prove that.
  for (const Case& c : {Case{"a missing file", dir_.File("missing.vcf"), dataFile_},
                        Case{"bytes that are no text", binary, dataFile_},
                        Case{"no data file", cards_, notData}}) {
    EXPECT_THROW(tools::ImportIntoDataFile(c.source, c.target, false), platform::Error) << c.what;
  }
  EXPECT_EQ(testsupport::ReadBytes(dataFile_), before);
  EXPECT_EQ(testsupport::ReadBytes(notData), "not a data packet");
}

}  // namespace
