/*
 * Keeps a listener stack for each thread: each constructor makes itself current and each
 * destructor brings back the listener it replaced.
 */
#include "progress.h"

namespace platform {

namespace {
thread_local ProgressListener* current = nullptr;
}  // namespace

ProgressListener::ProgressListener(std::function<void(double)> listen) : listen_(std::move(listen)), outer_(current) {
  current = this;
}

ProgressListener::~ProgressListener() { current = outer_; }

void ReportProgress(size_t done, size_t total) {
  if (!current || !current->listen_ || total == 0) return;
  // A zero total reports nothing, and done past total reports 1.0.
  current->listen_(done >= total ? 1.0 : static_cast<double>(done) / static_cast<double>(total));
}

}  // namespace platform
