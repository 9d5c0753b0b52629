/*
 * Checks which files the list tools may touch and what they refuse. IsOwnFile must recognise the
 * program's data, options and backup files however a path reaches them: in another letter case,
 * through "..", or through a link. IsDirectlyIn tells whether a file sits straight in a folder,
 * ContentProblem sorts bytes into lists and the kinds of file that are not, and RefusalMessage
 * must name the refused file. Real directories are built on disk so that one file can be reached
 * by several spellings of its path.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "filesystem.h"
#include "listcheck.h"
#include "testsupport.h"

using namespace lists;
using testsupport::Gb;

TEST(ListCheck, ProgramsOwnFiles) {
  testsupport::TempDir program;
  testsupport::TempDir elsewhere;
  const std::string backups = Gb(u8"备份");
  // Each file is written empty, since only its place in the program directory matters to these
  // checks.
  for (const std::string& file : {Gb(u8"telvo_data.cds"), Gb(u8"选项.ini"), backups + "/old.cds",
                                  backups + "/sub/x.txt", Gb(u8"列表管理/客户.txt"), Gb(u8"名单.txt")}) {
    // Parent folders such as the backups' sub folder must exist before WriteBytes can create a
    // file in them.
    QDir().mkpath(QFileInfo(platform::NativePath(program.File(file))).path());
    testsupport::WriteBytes(program.File(file), "");
  }
  testsupport::WriteBytes(elsewhere.File("telvo_data.cds"), "");
  const std::string link = elsewhere.File("link");
  std::string programDir = program.Path();
  // The last character of the directory path is dropped before it becomes the link's target.
  programDir.pop_back();
  const bool linked = testsupport::MakeSymbolicLink(programDir, link);
#ifndef Q_OS_WIN
  // Outside Windows a link that cannot be made is a setup failure, not a reason to skip cases.
  ASSERT_TRUE(linked);
#endif
  // Windows makes symbolic links only in developer mode or with the right to; without, the
  // cases by way of a link cannot be there.
  const OwnFiles own{program.Path(), {Gb(u8"telvo_data.cds"), Gb(u8"选项.ini"), Gb(u8"k.cds")}, {backups}};

  struct Case {
    const char* what;
    std::string path;
    bool own;
  } cases[] = {
      {"the data file", program.File("telvo_data.cds"), true},
      {"its name in another letter case", program.File("TELVO_DATA.CDS"), true},
      {"the options file", program.File(Gb(u8"选项.ini")), true},
      {"one not there yet", program.File("k.cds"), true},
      {"a backup", program.File(backups + "/old.cds"), true},
      {"a file in a folder of the backups", program.File(backups + "/sub/x.txt"), true},
      {"the data file by way of the list library", program.File(Gb(u8"列表管理/../telvo_data.cds")), true},
      {"the data file by way of a link to the program directory", link + "/telvo_data.cds", true},
      {"a list in the library", program.File(Gb(u8"列表管理/客户.txt")), false},
      {"another file in the program directory", program.File(Gb(u8"名单.txt")), false},
      {"a file of the same name elsewhere", elsewhere.File("telvo_data.cds"), false},
  };
  // Cases reached through the link are skipped when no link could be made. The rest still run,
  // including the upper-case name and k.cds, which counts as own though it is never created.
  for (const Case& c : cases) {
    if (!linked && c.path.starts_with(link)) continue;
    EXPECT_EQ(IsOwnFile(own, c.path), c.own) << c.what;
  }

  // The list counts as directly in the library whether the path names the library plainly or
  // reaches it through the link; a file one folder above it does not.
  EXPECT_TRUE(IsDirectlyIn(program.File(Gb(u8"列表管理/客户.txt")), program.File(Gb(u8"列表管理"))));
  if (linked) {
    EXPECT_TRUE(IsDirectlyIn(link + Gb(u8"/列表管理/客户.txt"), program.File(Gb(u8"列表管理"))));
  }
  EXPECT_FALSE(IsDirectlyIn(program.File(Gb(u8"名单.txt")), program.File(Gb(u8"列表管理"))));
}

TEST(ListCheck, WhatCanBeAList) {
  std::string noise;  // bytes without a NUL, as compressed or encrypted data looks
  // A fixed-seed linear congruential generator gives the same 512 bytes on every run. NUL bytes
  // are dropped, so the noise must be refused for something other than NULs.
  for (unsigned x = 12345; noise.size() < 512;) {
    x = x * 1103515245u + 12345u;
    const char b = static_cast<char>(x >> 16);
    if (b != 0) noise += b;
  }
  // A fixed header followed by GBK text must still be taken as a data packet, despite the readable
  // name in it.
  const std::string packet = std::string("\x96\x19\xE0\xBD\x01\x00\x00\x00\x18\x00\x00\x00", 12) + Gb(u8"姓名");
  const std::string ole =
      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12) + "Word" + std::string(8, '\0') + "x";
  using P = std::optional<NotAList>;
  struct Case {
    const char* what;
    std::string bytes;
    P problem;
  } cases[] = {
      {"an empty file", "", std::nullopt},
      {"a GBK list", Gb(u8"张三\r\n李四\r\nTom\r\n"), std::nullopt},
      {"a UTF-16 list", "\xFF\xFE" + std::string("a\0\r\0\n\0", 6), std::nullopt},
      {"one NUL inside", std::string("a\r\nb\0c\r\n", 8), std::nullopt},
      {"NUL padding at the end", "a\r\n" + std::string(100, '\0'), std::nullopt},
      {"an old editor's end mark", Gb(u8"张三\r\n\x1A"), std::nullopt},
      {"a name cut inside its last character", Gb(u8"张") + "\xD5\r\n", std::nullopt},
      {"one odd byte among names", Gb(u8"张三\r\n李四\r\n") + "\x80\r\n", std::nullopt},
      {"a data packet", packet, NotAList::DataPacket},
      {"a web page", "<!DOCTYPE html>\r\n<html>", NotAList::Document},
      {"a web page without doctype", "\r\n  <HTML><body>", NotAList::Document},
      {"a web page in UTF-8 with mark", "\xEF\xBB\xBF<html>", NotAList::Document},
      {"an RTF document", "{\\rtf1\\ansi\\ansicpg936", NotAList::Document},
      {"an XML file", "<?xml version=\"1.0\"?>", NotAList::Document},
      {"a PDF", "%PDF-1.4\r\n", NotAList::Document},
      {"a Word document", ole, NotAList::Binary},
      {"UTF-16 without mark", std::string("a\0\r\0\n\0b\0", 8), NotAList::Binary},
      {"two NULs between names", std::string("a\0b\0c", 5), NotAList::Binary},
      {"no encoding reads it", "\x80\xFF\x80\xFF\r\n\xFF", NotAList::Binary},
      {"control characters", "a\x01\x02\x03\x04\x05\x06\x07\x08b\r\n", NotAList::Binary},
      {"noise", noise, NotAList::Binary},
  };
  // One NUL, trailing NUL padding, an end mark, a cut last character and one stray byte are all
  // tolerated; two NULs, control runs and unmarked UTF-16 are Binary.
  for (const Case& c : cases) EXPECT_EQ(ContentProblem(c.bytes), c.problem) << c.what;
}

TEST(ListCheck, RefusalNamesTheFile) {
  // Whatever the reason, the message must hold the path as given, in double quotes.
  for (const NotAList why : {NotAList::ProgramFile, NotAList::DataPacket, NotAList::Document, NotAList::Binary}) {
    const std::string message = RefusalMessage(Gb(u8"/x/帮助.html"), why);
    EXPECT_NE(message.find(Gb(u8"\"/x/帮助.html\"")), std::string::npos) << message;
  }
}
