#pragma once
// Work over many rows done in parts side by side, one per processor, with the results joined in
// row order: the scans of a large store (search, who introduced whom) read only, and the parts
// share nothing but what they read.

#include <algorithm>
#include <exception>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace publicfunction {

// Rows below this many per part are not worth a thread.
inline constexpr size_t kRowsWorthAThread = 50000;

// Calls scan(begin, end, out) for consecutive ranges covering 0..count, on the calling thread and
// on helpers, and returns the outs joined in order. What a part throws is thrown here, after
// every part has ended.
template <typename T, typename Scan>
std::vector<T> InParts(size_t count, Scan scan) {
  const size_t parts = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 8), 1,
                                          std::max<size_t>(count / kRowsWorthAThread, 1));
  std::vector<std::vector<T>> outs(parts);
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto part = [&](size_t p) {
    try {
      scan(count * p / parts, count * (p + 1) / parts, outs[p]);
    } catch (...) {
      const std::lock_guard lock(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  for (size_t p = 1; p < parts; ++p) helpers.emplace_back(part, p);
  part(0);
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
  std::vector<T> joined = std::move(outs[0]);
  for (size_t p = 1; p < parts; ++p) std::move(outs[p].begin(), outs[p].end(), std::back_inserter(joined));
  return joined;
}

}  // namespace publicfunction
