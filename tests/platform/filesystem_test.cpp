#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "error.h"
#include "filesystem.h"
#include "testsupport.h"

using namespace platform;
using testsupport::Gb;

TEST(FileSystem, AtomicWriteReplacesWholeFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"名单.txt"));
  WriteFileAtomic(path, "a long first version");
  WriteFileAtomic(path, "short");
  EXPECT_EQ(ReadWholeFile(path), "short");
  WriteFileAtomic(path, "");
  EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(FileSystem, WriteIntoMissingDirectoryFails) {
  testsupport::TempDir dir;
  const std::string inMissingDir = dir.File("missing/x.txt");
  EXPECT_THROW(WriteFileAtomic(inMissingDir, "x"), Error);
  EXPECT_FALSE(FileExists(inMissingDir));
}

TEST(FileSystem, FailedWriteKeepsOldFileAndNamesPathAndReason) {
  testsupport::TempDir dir;
  const std::string path = dir.File("ro.txt");
  WriteFileAtomic(path, "old");
  QFile::setPermissions(NativePath(path), QFile::ReadOwner);
  if (QFileInfo(NativePath(path)).isWritable()) GTEST_SKIP() << "running as a user who may write anything";
  try {
    WriteFileAtomic(path, "new");
    FAIL() << "writing a read-only file succeeded";
  } catch (const Error& e) {
    EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
  }
  QFile::setPermissions(NativePath(path), QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST(FileSystem, ReadMissingFileNamesIt) {
  testsupport::TempDir dir;
  const std::string path = dir.File(Gb(u8"没有.txt"));
  try {
    ReadWholeFile(path);
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(e.Message().find(path), std::string::npos);
  }
}

TEST(FileSystem, ExistsDeleteMakeDirectory) {
  testsupport::TempDir dir;
  const std::string sub = dir.File(Gb(u8"列表管理"));
  EXPECT_FALSE(FileExists(sub));
  EXPECT_TRUE(MakeDirectory(sub));
  EXPECT_TRUE(DirectoryExists(sub));
  EXPECT_FALSE(DeleteFile(sub)) << "a directory is not deleted as a file";
  const std::string file = dir.File("f");
  WriteFileAtomic(file, "x");
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(DeleteFile(file));
}
