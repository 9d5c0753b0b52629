#pragma once
// One running program per program directory. Two copies on one folder would each write their
// own records over the other's at close, so the second start is refused. The lock is a file
// that the operating system's own lock guards: a copy that crashed or was killed leaves a lock
// that the next start recognises as stale and takes over.

#include <memory>
#include <string>

class QLockFile;

namespace platform {

class ProgramLock {
 public:
  // The lock file's name in the program directory.
  static const char* const kFileName;  // ".rivavaru.lock"

  explicit ProgramLock(const std::string& programDir);
  ~ProgramLock();
  ProgramLock(const ProgramLock&) = delete;
  ProgramLock& operator=(const ProgramLock&) = delete;

  // True when this object now holds the lock; false when a running program holds it (or the
  // folder cannot hold a lock file at all, which Reason() then explains).
  bool TryLock();
  bool Held() const;
  void Unlock();
  // Why TryLock failed, in Chinese; empty when another running copy holds the lock.
  std::string Reason() const { return reason_; }
  // The process that holds the lock, when known (0 otherwise).
  long long HolderPid() const;

 private:
  std::unique_ptr<QLockFile> file_;
  std::string reason_;
};

}  // namespace platform
