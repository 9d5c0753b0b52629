// rivavaru-data: look into a data file, or start a new one, from the command line.
//
//   rivavaru-data dump [--codepage NAME] FILE   the file as JSON Lines on standard output
//   rivavaru-data new [--force] FILE            an empty contact data file
//   rivavaru-data sample [--force] COUNT FILE   COUNT generated contacts, for trying the
//                                               program out (and testing it) at size
//   rivavaru-data import [--dry-run] FILE DATAFILE  the contacts of a vCard or CSV file added
//                                               to a data file, as the "工具" page imports
//                                               them; --dry-run only counts
//
// Any failure is one line on standard error and a non-zero exit.

#include <QString>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "contactgen.h"
#include "contactschema.h"
#include "datadump.h"
#include "dataimport.h"
#include "error.h"
#include "filesystem.h"
#include "gbtext.h"
#include "recordstore.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

const char* const kUsage =
    "usage: rivavaru-data dump [--codepage NAME] FILE\n"
    "       rivavaru-data new [--force] FILE\n"
    "       rivavaru-data sample [--force] COUNT FILE\n"
    "       rivavaru-data import [--dry-run] FILE DATAFILE\n";

// The arguments, in UTF-8. Windows hands a program its command line in UTF-16 (its argv is in the
// ANSI code page, which cannot hold every file name); elsewhere argv is in the locale's encoding.
std::vector<std::string> ArgumentsOf(int argc, char** argv) {
  std::vector<std::string> arguments;
#ifdef Q_OS_WIN
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; wide && i < count; ++i) arguments.push_back(QString::fromWCharArray(wide[i]).toStdString());
  LocalFree(wide);
#else
  for (int i = 0; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
#endif
  return arguments;
}

// The program's paths are GB18030.
std::string PathArgument(const std::string& utf8) { return publicfunction::ToGb(QString::fromStdString(utf8)); }

// Messages go out in UTF-8 on Windows, where the console is switched to it, so that a script
// reading them gets the same bytes as on Linux; elsewhere in the locale's encoding.
int Fail(const std::string& gbMessage) {
#ifdef Q_OS_WIN
  const QByteArray text = publicfunction::ToQString(gbMessage).toUtf8();
#else
  const QByteArray text = publicfunction::ToQString(gbMessage).toLocal8Bit();
#endif
  std::fprintf(stderr, "rivavaru-data: %s\n", text.constData());
  return 1;
}

int Dump(const std::vector<std::string>& args) {
  std::string codepage;
  std::string file;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--codepage" && i + 1 < args.size()) {
      codepage = args[++i];
    } else if (args[i].rfind("--codepage=", 0) == 0) {
      codepage = args[i].substr(11);
    } else if (file.empty() && (args[i].empty() || args[i][0] != '-' || args[i] == "-")) {
      file = args[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (file.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Upper-case spellings of the usual names work as well as the ones the converter knows.
  if (codepage == "GBK" || codepage == "gbk" || codepage == "GB18030" || codepage == "gb18030") codepage.clear();
  data::RecordStore store;  // no index: the file's own record order
  store.LoadFromFile(PathArgument(file));
  std::ios::sync_with_stdio(false);
  tools::DumpJsonLines(store, codepage, std::cout);
  std::cout.flush();
  if (!std::cout) return Fail("write error on standard output");
  return 0;
}

// The arguments of the commands that write a file: --force, then the words they expect.
struct WriteArguments {
  bool force = false;
  std::vector<std::string> words;
};

std::optional<WriteArguments> ParseWriteArguments(const std::vector<std::string>& args, size_t wordCount) {
  WriteArguments parsed;
  for (const std::string& a : args) {
    if (a == "--force")
      parsed.force = true;
    else if (!a.empty() && a[0] != '-' && parsed.words.size() < wordCount)
      parsed.words.push_back(a);
    else
      return std::nullopt;
  }
  if (parsed.words.size() != wordCount) return std::nullopt;
  return parsed;
}

// A data file holds somebody's contacts: never replace one without being asked to.
int WriteNewFile(const WriteArguments& parsed, const std::string& fileArgument, const std::string& bytes) {
  const std::string path = PathArgument(fileArgument);
  if (!parsed.force && platform::FileExists(path))
    return Fail(publicfunction::Gb(u8"文件已存在，未覆盖 (用 --force 覆盖): ") + path);
  platform::WriteFileAtomic(path, bytes);
  return 0;
}

int New(const std::vector<std::string>& args) {
  const auto parsed = ParseWriteArguments(args, 1);
  if (!parsed) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return WriteNewFile(*parsed, parsed->words[0], data::EmptyContactPacket());
}

int Sample(const std::vector<std::string>& args) {
  const auto parsed = ParseWriteArguments(args, 2);
  int count = -1;
  if (parsed) {
    try {
      count = std::stoi(parsed->words[0]);
    } catch (const std::exception&) {
      count = -1;
    }
  }
  if (count < 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // In the order they were generated, as a file another program wrote may be; the program
  // keeps its records in name order and writes them so at its first close.
  data::RecordStore store;
  store.CreateDataSet(data::ContactFields());
  tools::AppendContacts(store, tools::GenerateContacts(count));
  return WriteNewFile(*parsed, parsed->words[1], store.SaveToBytes());
}

int Import(const std::vector<std::string>& args) {
  bool dryRun = false;
  std::vector<std::string> words;
  for (const std::string& a : args) {
    if (a == "--dry-run") {
      dryRun = true;
    } else if (!a.empty() && a[0] != '-') {
      words.push_back(a);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (words.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const exchange::ImportSummary summary =
      tools::ImportIntoDataFile(PathArgument(words[0]), PathArgument(words[1]), dryRun);
  const std::string text = dryRun ? exchange::PreviewText(summary) + publicfunction::Gb(u8" (试运行, 未更改数据文件)")
                                  : exchange::SummaryText(summary);
  std::printf("%s\n", publicfunction::ToQString(text).toUtf8().constData());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
  SetConsoleOutputCP(CP_UTF8);
#endif
  const std::vector<std::string> arguments = ArgumentsOf(argc, argv);
  if (arguments.size() < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = arguments[1];
  const std::vector<std::string> args(arguments.begin() + 2, arguments.end());
  try {
    if (command == "dump") return Dump(args);
    if (command == "new") return New(args);
    if (command == "sample") return Sample(args);
    if (command == "import") return Import(args);
    if (command == "--help" || command == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
  } catch (const platform::Error& e) {
    return Fail(e.Message());
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
