#include "programlock.h"

#include <QLockFile>

#include "filesystem.h"
#include "gbtext.h"

namespace platform {

const char* const ProgramLock::kFileName = ".rivavaru.lock";

ProgramLock::ProgramLock(const std::string& programDir)
    : file_(std::make_unique<QLockFile>(NativePath(programDir) + QString::fromLatin1(kFileName))) {
  // Only a dead holder makes a lock stale. Qt would also take over a lock older than 30 s,
  // which is every lock of a program that has been open for a while.
  file_->setStaleLockTime(0);
}

ProgramLock::~ProgramLock() = default;

bool ProgramLock::TryLock() {
  reason_.clear();
  if (file_->tryLock(0)) return true;
  switch (file_->error()) {
    case QLockFile::LockFailedError:
      break;  // a running program holds it
    case QLockFile::PermissionError:
      reason_ = publicfunction::Gb(u8"无法在该文件夹中建立锁文件: 没有权限");
      break;
    default:
      reason_ = publicfunction::Gb(u8"无法在该文件夹中建立锁文件");
      break;
  }
  return false;
}

bool ProgramLock::Held() const { return file_->isLocked(); }

void ProgramLock::Unlock() { file_->unlock(); }

long long ProgramLock::HolderPid() const {
  qint64 pid = 0;
  QString host, app;
  return file_->getLockInfo(&pid, &host, &app) ? pid : 0;
}

}  // namespace platform
