#pragma once
// The order of a store's records: the slot of each record, row by row. Room is kept at both ends,
// so a record added or removed moves only the records on the nearer side of it; a new record
// without a name, which sorts first, moves none.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace data {

class RowOrder {
 public:
  size_t size() const { return end_ - begin_; }
  bool empty() const { return end_ == begin_; }
  uint32_t operator[](size_t row) const { return buffer_[begin_ + row]; }
  uint32_t at(size_t row) const {
    if (row >= size()) throw std::out_of_range("row out of range");
    return buffer_[begin_ + row];
  }
  uint32_t* begin() { return buffer_.data() + begin_; }
  uint32_t* end() { return buffer_.data() + end_; }
  const uint32_t* begin() const { return buffer_.data() + begin_; }
  const uint32_t* end() const { return buffer_.data() + end_; }

  // Rows 0..count-1 in slots 0..count-1, with room for about as many again as a sixteenth of them
  // at each end.
  void Assign(size_t count) {
    const size_t room = Room(count);
    buffer_.assign(count + 2 * room, 0);
    begin_ = room;
    end_ = room + count;
    std::iota(begin(), end(), uint32_t{0});
  }
  void clear() {
    buffer_.clear();
    begin_ = end_ = 0;
  }

  void Insert(size_t row, uint32_t slot) {
    const size_t n = size();
    const bool atFront = row < n / 2;
    // Without room on the nearer side the numbers are laid out afresh with room at both ends,
    // rather than all shifted the far way: records added one after another at the end (a copy in
    // order) would otherwise shift every one of them each time.
    if (atFront ? begin_ == 0 : end_ == buffer_.size()) Recentre();
    if (atFront) {
      std::memmove(buffer_.data() + begin_ - 1, buffer_.data() + begin_, row * sizeof(uint32_t));
      --begin_;
    } else {
      std::memmove(buffer_.data() + begin_ + row + 1, buffer_.data() + begin_ + row, (n - row) * sizeof(uint32_t));
      ++end_;
    }
    buffer_[begin_ + row] = slot;
  }

  void Erase(size_t row) {
    const size_t n = size();
    if (row < n / 2) {
      std::memmove(buffer_.data() + begin_ + 1, buffer_.data() + begin_, row * sizeof(uint32_t));
      ++begin_;
    } else {
      std::memmove(buffer_.data() + begin_ + row, buffer_.data() + begin_ + row + 1, (n - row - 1) * sizeof(uint32_t));
      --end_;
    }
  }

 private:
  static size_t Room(size_t count) { return count / 16 + 16; }
  void Recentre() {
    const size_t n = size();
    const size_t room = Room(n);
    std::vector<uint32_t> buffer(n + 2 * room, 0);
    std::memcpy(buffer.data() + room, buffer_.data() + begin_, n * sizeof(uint32_t));
    buffer_ = std::move(buffer);
    begin_ = room;
    end_ = room + n;
  }

  std::vector<uint32_t> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace data
