// The files the exports write: an Excel workbook read back by another program, and files that
// cannot be written.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <functional>

#include "csv.h"
#include "error.h"
#include "exchangetest.h"
#include "filesystem.h"
#include "testsupport.h"
#include "vcard.h"
#include "xlsx.h"

using exchangetest::P;
using testsupport::Gb;

namespace {

class Export : public ::testing::Test {
 protected:
  Export() {
    data::CreateContactStore(store_);
    exchangetest::Fill(store_, {P({{u8"姓名", u8"张三"},
                                   {u8"电话", u8"013800138000"},
                                   {u8"出生日期", u8"1990-05-01"},
                                   {u8"收入", u8"00123"},
                                   {u8"备注", u8"第一行\r\n第二行 <&> \"引号\""}}),
                                P({{u8"姓名", u8"李四"}, {u8"住址", u8"=SUM(A1:A2)"}})});
  }
  void TearDown() override { platform::ClearFaults(); }
  testsupport::TempDir dir_;
  data::RecordStore store_;
};

// The workbook as openpyxl reads it: the sheet names, and each row's cells as [value, type].
std::optional<QJsonObject> ReadWithOpenpyxl(const std::string& path, std::string& problem) {
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "exchange-tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);  // lives until the process ends
  }
#ifdef Q_OS_WIN
  // A Windows Python on PATH. Under Wine there is none: a Windows program cannot run the host's
  // Python there, so the workbook is read back only on Windows itself and on Linux.
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python"));
  QProcess probe;
  if (!python.isEmpty()) {
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("print('ok')")});
    probe.waitForFinished(60000);
  }
  // The "python" of a Windows without Python only offers to install it, and prints nothing.
  if (python.isEmpty() || !probe.readAllStandardOutput().startsWith("ok")) {
    problem = "no python";
    return std::nullopt;
  }
#else
  // The system's Python, where Debian's python3-openpyxl is; another python3 may come first on PATH.
  const QString python = QStringLiteral("/usr/bin/python3");
  if (!QFileInfo::exists(python)) {
    problem = "no /usr/bin/python3";
    return std::nullopt;
  }
#endif
  const QString script = QStringLiteral(
      "import json, sys\n"
      "try:\n"
      "    import openpyxl\n"
      "except ImportError:\n"
      "    print('NO-OPENPYXL'); sys.exit(0)\n"
      "book = openpyxl.load_workbook(sys.argv[1])\n"
      "rows = [[[c.value, c.data_type] for c in row] for row in book.worksheets[0].iter_rows()]\n"
      "print(json.dumps({'sheets': book.sheetnames, 'rows': rows}))\n");
  QProcess process;
  process.start(python, {QStringLiteral("-c"), script, platform::NativePath(path)});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    problem = "openpyxl failed: " + process.readAllStandardError().toStdString();
    return std::nullopt;
  }
  const QByteArray out = process.readAllStandardOutput();
  if (out.startsWith("NO-OPENPYXL")) {
    problem = "no openpyxl";
    return std::nullopt;
  }
  return QJsonDocument::fromJson(out).object();
}

TEST_F(Export, ExcelWorkbookHoldsEveryValueAsTextUnderTheFieldNames) {
  const std::string path = dir_.File(Gb(u8"客户 名单.xlsx"));
  exchange::WriteXlsxFile(path, store_, {1, 0});
  std::string problem;
  const std::optional<QJsonObject> book = ReadWithOpenpyxl(path, problem);
  if (!book && (problem == "no /usr/bin/python3" || problem == "no python" || problem == "no openpyxl"))
    GTEST_SKIP() << problem;
  ASSERT_TRUE(book) << problem;
  EXPECT_EQ(book->value("sheets").toArray(), QJsonArray{QStringLiteral("联系人")});
  const QJsonArray rows = book->value("rows").toArray();
  ASSERT_EQ(rows.size(), 3);

  const auto cell = [&](int row, std::u8string_view field) {
    const int column = static_cast<int>(*store_.FindField(Gb(field)));
    return rows[row].toArray()[column].toArray();
  };
  const QJsonArray header = rows[0].toArray();
  ASSERT_EQ(header.size(), 22);
  for (int column = 0; column < 22; ++column)
    EXPECT_EQ(header[column].toArray(),
              (QJsonArray{publicfunction::ToQString(store_.FieldName(static_cast<size_t>(column))),
                          QStringLiteral("s")}));
  // Strings all: a leading zero stays, a date is the program's text, a formula is not run. Sheet
  // rows follow the rows asked for: 张三 (the store's second record) first.
  struct Cell {
    int row;
    std::u8string_view field;
    std::u8string_view value;
  };
  const std::vector<Cell> cells = {
      {1, u8"姓名", u8"张三"},     {1, u8"电话", u8"013800138000"}, {1, u8"出生日期", u8"1990-05-01"},
      {1, u8"收入", u8"00123"},    {1, u8"备注", u8"第一行\n第二行 <&> \"引号\""},
      {2, u8"姓名", u8"李四"},     {2, u8"住址", u8"=SUM(A1:A2)"},
  };
  for (const Cell& c : cells)
    EXPECT_EQ(cell(c.row, c.field), (QJsonArray{publicfunction::QStr(c.value), QStringLiteral("s")}))
        << exchange::Utf8FromGb(Gb(c.field));
  // A field without a value is an empty cell.
  EXPECT_TRUE(cell(2, u8"电话")[0].isNull());
}

TEST_F(Export, AFileThatCannotBeWrittenIsAnErrorNamingItAndTheOldFileStays) {
  using Writer = std::function<void(const std::string&)>;
  const std::vector<std::pair<const char*, Writer>> writers = {
      {"csv", [&](const std::string& path) { exchange::WriteCsvFile(path, store_, {0}); }},
      {"xlsx", [&](const std::string& path) { exchange::WriteXlsxFile(path, store_, {0}); }},
      {"vcf", [&](const std::string& path) { exchange::WriteVCardFile(path, store_, {0}); }},
  };
  for (const auto& [extension, write] : writers) {
    const std::string path = dir_.File(Gb(u8"联系人.") + extension);
    testsupport::WriteBytes(path, "old");
    platform::InjectFault(path, platform::FaultOn::Write, platform::ErrorCause::DiskFull);
    try {
      write(path);
      ADD_FAILURE() << extension << ": written despite the full disk";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Cause(), platform::ErrorCause::DiskFull) << extension;
      EXPECT_NE(e.Message().find(path), std::string::npos) << extension;
    }
    EXPECT_EQ(testsupport::ReadBytes(path), "old") << extension;
    platform::ClearFaults();

    const std::string nowhere = dir_.File(Gb(u8"没有的文件夹/联系人.") + extension);
    try {
      write(nowhere);
      ADD_FAILURE() << extension << ": written into a folder that is not there";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Cause(), platform::ErrorCause::NotFound) << extension;
      EXPECT_NE(e.Message().find(nowhere), std::string::npos) << extension;
    }
  }
}

}  // namespace
