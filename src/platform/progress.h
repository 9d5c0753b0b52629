#pragma once
// How far long work has come, for whoever shows it. The work reports where it is without knowing
// who listens (the main window shows it in its status line); with nobody listening a report costs
// a test of one pointer. Reports come from the thread that set the listener up.

#include <cstddef>
#include <functional>

namespace platform {

// Listens for the reports of the work done on this thread while it exists; the listener it
// replaced listens again afterwards. fraction: 0 to 1.
class ProgressListener {
 public:
  explicit ProgressListener(std::function<void(double fraction)> listen);
  ~ProgressListener();
  ProgressListener(const ProgressListener&) = delete;
  ProgressListener& operator=(const ProgressListener&) = delete;

 private:
  std::function<void(double)> listen_;
  ProgressListener* outer_;
  friend void ReportProgress(size_t done, size_t total);
};

// done of total steps are behind; reports to the current listener, if any.
void ReportProgress(size_t done, size_t total);

}  // namespace platform
