/*
 * Checks the dump tool two ways: DumpJsonLines called directly on stores, and the built executable
 * run as a child process. The first test builds a contact record whose values need escaping and
 * reads the output back line by line. The second loads a hand-made one-field packet and checks
 * both the base64 output and the refusal of an unknown code page. The command-line test runs its
 * cases in order against files that persist between them, so a case can depend on what an earlier
 * one wrote.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <sstream>

#include "contactschema.h"
#include "datadump.h"
#include "error.h"
#include "recordstore.h"
#include "testsupport.h"

using namespace data;
using testsupport::Gb;

namespace {
// The tool prints UTF-8; the expectations are UTF-8 literals.
std::string Utf8(std::u8string_view s) { return std::string(s.begin(), s.end()); }
}  // namespace

TEST(DataDump, PrintsFieldsThenOneArrayPerRecord) {
  RecordStore store;
  CreateContactStore(store);
  store.Append();
  // The quote in the name and the CR LF and backslash in the remarks exercise the JSON escaping.
  store.FieldByName(kFieldName).SetAsString(Gb(u8"张\"三"));
  store.FieldByName(kFieldBirthDate).SetAsString("1980-02-03 04:05:06");
  store.FieldByName(kFieldRemarks).SetAsString("a\r\nb\\");
  store.Post();
  std::ostringstream out;
  // An empty code page name is accepted.
  tools::DumpJsonLines(store, "", out);
  std::istringstream lines(out.str());
  std::string first, second, rest;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_FALSE(std::getline(lines, rest));
  // rfind(x, 0) == 0 is a starts-with test: the first line opens the fields array with the name
  // field.
  EXPECT_EQ(first.rfind(Utf8(u8R"({"fields":[{"name":"姓名","type":"string","size":30},{"name":"性别")"), 0), 0u) << first;
  EXPECT_NE(first.find(Utf8(u8R"({"name":"出生日期","type":"datetime","size":0})")), std::string::npos);
  EXPECT_NE(first.find(Utf8(u8R"({"name":"备注","type":"memo","size":0}]})")), std::string::npos);
  // Unset fields print as null. The 22 entries follow the schema's order, with the birth date
  // fifth.
  EXPECT_EQ(second, Utf8(u8R"(["张\"三",null,null,null,"1980-02-03 04:05:06",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,"a\r\nb\\"])"));
}

TEST(DataDump, BlobsAsBase64AndUnknownCodePagesRefused) {
  std::string d;
  d += '\x01'; d += 'p'; d += std::string("\x04\x00\x4B\x00\x00\x00\x00\x00", 8);
  RecordStore probe;
  // One blob field without a text subtype, holding bytes that are not text.
  std::string packet("\x96\x19\xE0\xBD\x01\x00\x00\x00\x18\x00\x00\x00\x01\x00\x01\x00\x00\x00\x03\x00\x00\x00", 22);
  // The count of bytes written before the row data: 24 ahead of d, d itself and the two zero bytes
  // after it. Only its low byte is stored, so it must stay below 256.
  const size_t offset = 24 + d.size() + 2;
  packet += static_cast<char>(offset);
  packet += '\0';
  packet += d;
  packet += std::string("\x00\x00", 2);
  packet += std::string("\x00\x00\x03\x00\x00\x00\xFF\x00\x01", 9);
  probe.LoadFromBytes(packet, "blob");
  std::ostringstream out;
  tools::DumpJsonLines(probe, "", out);
  // Bytes that are not text come out as a base64 string.
  EXPECT_NE(out.str().find("[\"/wAB\"]"), std::string::npos) << out.str();
  // The same probe is refused once an unknown code page is named.
  EXPECT_THROW(tools::DumpJsonLines(probe, "no-such-codepage", out), platform::Error);
}

TEST(DataDumpTool, CommandLine) {
  testsupport::TempDir dir;
  const QString tool = QStringLiteral(RIVAVARU_DATA_TOOL);
  const std::string fresh = dir.File("new.cds");
  const std::string truncated = dir.File("cut.cds");
  testsupport::WriteBytes(truncated, EmptyContactPacket().substr(0, 200));
  const std::string text = dir.File("text.cds");
  testsupport::WriteBytes(text, "just some text\n");
  // exit is the expected exit code; stderrLine asks for exactly one line on standard error.
  struct Case { QStringList args; int exit; bool stderrLine; };
  // The cases run in order on one file: the first "new" creates it, the second fails because it
  // now exists, and --force replaces it.
  const Case cases[] = {
      {{"new", QString::fromStdString(fresh)}, 0, false},
      {{"new", QString::fromStdString(fresh)}, 1, true},  // never replaces a file unasked
      {{"new", "--force", QString::fromStdString(fresh)}, 0, false},
      {{"dump", QString::fromStdString(fresh)}, 0, false},
      {{"dump", QString::fromStdString(dir.File("absent.cds"))}, 1, true},
      {{"dump", QString::fromStdString(truncated)}, 1, true},
      {{"dump", QString::fromStdString(text)}, 1, true},
      {{"dump", QString::fromStdString(dir.Path())}, 1, true},
      {{"dump"}, 2, false},
      {{"frobnicate"}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess p;
    p.start(tool, c.args);
    // Waits up to 30 seconds; a hang fails the test.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.exit);
    const QByteArray err = p.readAllStandardError();
    if (c.stderrLine) { EXPECT_EQ(err.count('\n'), 1) << err.toStdString(); }
  }
  // After every case the file is still the empty contact packet, so no later case, the dumps
  // included, altered it.
  EXPECT_EQ(testsupport::ReadBytes(fresh), EmptyContactPacket());
}
