#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "progress.h"

using platform::ProgressListener;
using platform::ReportProgress;

// Reports reach the innermost listener of the thread that reports, and nobody once it is gone;
// work on another thread (the parts of a parallel search) reports to nobody.
TEST(Progress, ReportsReachTheInnermostListenerOfTheirThread) {
  std::vector<double> outer, inner;
  ReportProgress(1, 2);  // nobody listens: nothing happens
  {
    ProgressListener listenOuter([&](double f) { outer.push_back(f); });
    ReportProgress(1, 4);
    {
      ProgressListener listenInner([&](double f) { inner.push_back(f); });
      ReportProgress(3, 4);
      std::thread([] { ReportProgress(1, 1); }).join();
      ReportProgress(5, 4);  // more than all: all
      ReportProgress(1, 0);  // no steps: no report
    }
    ReportProgress(2, 4);
  }
  ReportProgress(2, 2);
  EXPECT_EQ(outer, (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(inner, (std::vector<double>{0.75, 1.0}));
}
