// RollingWindow: the last few reals of a stream, kept both in the order they
// came (to drop the oldest) and sorted (for order statistics in O(1)).
#ifndef EVALUATE_ROLLING_WINDOW_H_
#define EVALUATE_ROLLING_WINDOW_H_

#include <cstddef>
#include <vector>

namespace evaluate {

class RollingWindow {
 public:
  // capacity: how many of the latest values are kept, at least 1.
  explicit RollingWindow(std::size_t capacity);

  // Adds x; when the window is full, the oldest value leaves it.
  void push(double x);

  std::size_t size() const { return sorted_.size(); }
  bool empty() const { return sorted_.empty(); }

  // The k-th smallest value, k from 1 to size().
  double orderStatistic(std::size_t k) const { return sorted_[k - 1]; }
  double smallest() const { return sorted_.front(); }
  double largest() const { return sorted_.back(); }

 private:
  std::size_t capacity_;
  std::vector<double> arrivals_;  // a ring: arrivals_[next_] is the oldest once full
  std::size_t next_ = 0;
  std::vector<double> sorted_;
};

}  // namespace evaluate

#endif  // EVALUATE_ROLLING_WINDOW_H_
