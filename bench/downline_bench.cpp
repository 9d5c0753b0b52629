// The downline window at 100,000 generated contacts (each introduced by an earlier one, as
// tools/contactgen makes them): the tree of the largest downline built from the store (one pass
// to index the records, then the walk), and the window opened on it on Qt's offscreen platform,
// shown and painted. Both must take at most 200 ms.
//
//   QT_QPA_PLATFORM=offscreen build-bench-dl/bin/downline_bench [contacts] [runs]

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "downline.h"
#include "downlinewindow.h"
#include "gbtext.h"
#include "recordstore.h"

namespace {

using bench::Clock;
using bench::Seconds;

constexpr double kTargetMs = 200;

// The median of the runs, in milliseconds.
double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    work();
    times.push_back(Seconds(t0, Clock::now()) * 1e3);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

const char* Verdict(double ms) { return ms <= kTargetMs ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 11;

  const bench::Generated generated = bench::Generate(count);
  data::RecordStore store;
  bench::FillStore(store, generated);

  // The largest downline: the first contacts are the introducers of everyone after them, so one
  // of the first hundred names heads it.
  std::string largest;
  size_t largestSize = 0;
  {
    const downline::IntroducerIndex index(store);
    for (size_t i = 0; i < std::min<size_t>(100, generated.names.size()); ++i) {
      const size_t size = downline::BuildDownline(index, generated.names[i]).Root().downline;
      if (size > largestSize) {
        largestSize = size;
        largest = generated.names[i];
      }
    }
  }
  const downline::Tree tree = downline::BuildDownline(store, largest);
  uint32_t levels = 0;
  size_t marked = 0, shared = 0;
  for (const downline::Node& node : tree.nodes) {
    levels = std::max(levels, node.depth);
    marked += node.marks != 0;
    shared += node.records > 1;
  }
  std::printf("%d contacts; the largest downline: %zu people below its head, %u levels, %zu marked "
              "(cycles, self-introduced), %zu names borne by several records\n",
              count, largestSize, levels, marked, shared);

  const double indexMs = MedianMs(runs, [&] { const downline::IntroducerIndex index(store); });
  const downline::IntroducerIndex index(store);
  const double walkMs = MedianMs(runs, [&] { (void)downline::BuildDownline(index, largest); });
  const double buildMs = MedianMs(runs, [&] { (void)downline::BuildDownline(store, largest); });
  const double openMs = MedianMs(runs, [&] {
    auto* window = new downline::DownlineWindow(store, largest);
    window->show();
    QApplication::processEvents();  // laid out and painted
    delete window;
  });
  // The search box on a text no name holds: every name of the tree is tried, as characters and,
  // for letters, as pinyin.
  auto* window = new downline::DownlineWindow(store, largest);
  window->show();
  QApplication::processEvents();
  const double findCharactersMs = MedianMs(runs, [&] { window->FindNext(publicfunction::Gb(u8"某某"), true); });
  const double findPinyinMs = MedianMs(runs, [&] { window->FindNext("zzqx", true); });
  delete window;

  std::printf("index the records (one pass)        %8.1f ms\n", indexMs);
  std::printf("walk the downline                   %8.1f ms\n", walkMs);
  std::printf("tree of the largest downline built  %8.1f ms  (target %.0f ms: %s)\n", buildMs, kTargetMs,
              Verdict(buildMs));
  std::printf("window opened with it (offscreen)   %8.1f ms  (target %.0f ms: %s)\n", openMs, kTargetMs,
              Verdict(openMs));
  std::printf("search box, nobody found (chars)    %8.1f ms\n", findCharactersMs);
  std::printf("search box, nobody found (pinyin)   %8.1f ms\n", findPinyinMs);
  std::printf("median of %d runs each\n", runs);
  return buildMs <= kTargetMs && openMs <= kTargetMs ? 0 : 1;
}
