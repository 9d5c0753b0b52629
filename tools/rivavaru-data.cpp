// rivavaru-data: look into a data file, or start a new one, from the command line.
//
//   rivavaru-data dump [--codepage NAME] FILE   the file as JSON Lines on standard output
//   rivavaru-data new [--force] FILE            an empty contact data file
//
// Any failure is one line on standard error and a non-zero exit.

#include <QString>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "contactschema.h"
#include "datadump.h"
#include "error.h"
#include "filesystem.h"
#include "gbtext.h"
#include "recordstore.h"

namespace {

const char* const kUsage =
    "usage: rivavaru-data dump [--codepage NAME] FILE\n"
    "       rivavaru-data new [--force] FILE\n";

// Command-line arguments arrive in the locale's encoding; the program's paths are GB18030.
std::string PathArgument(const char* arg) { return publicfunction::ToGb(QString::fromLocal8Bit(arg)); }

int Fail(const std::string& gbMessage) {
  const QByteArray text = publicfunction::ToQString(gbMessage).toLocal8Bit();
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
  store.LoadFromFile(PathArgument(file.c_str()));
  std::ios::sync_with_stdio(false);
  tools::DumpJsonLines(store, codepage, std::cout);
  std::cout.flush();
  if (!std::cout) return Fail("write error on standard output");
  return 0;
}

int New(const std::vector<std::string>& args) {
  bool force = false;
  std::string file;
  for (const std::string& a : args) {
    if (a == "--force") {
      force = true;
    } else if (file.empty() && !a.empty() && a[0] != '-') {
      file = a;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (file.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string path = PathArgument(file.c_str());
  // A data file holds somebody's contacts: never replace one without being asked to.
  if (!force && platform::FileExists(path))
    return Fail(publicfunction::Gb(u8"文件已存在，未覆盖 (用 --force 覆盖): ") + path);
  platform::WriteFileAtomic(path, data::EmptyContactPacket());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "dump") return Dump(args);
    if (command == "new") return New(args);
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
