/*
 * Each push changes a ring of arrivals and a sorted copy together, so both hold the same values.
 */
#include "evaluate/rolling_window.h"

#include <algorithm>

namespace evaluate {

RollingWindow::RollingWindow(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
  arrivals_.reserve(capacity_);
  sorted_.reserve(capacity_);
}

void RollingWindow::push(double x) {
  if (arrivals_.size() < capacity_) {
    arrivals_.push_back(x);
  } else {
    const double oldest = arrivals_[next_];
    // The oldest value is still in the sorted copy, so lower_bound finds it; of equal values just
    // one is erased.
    sorted_.erase(std::lower_bound(sorted_.begin(), sorted_.end(), oldest));
    arrivals_[next_] = x;
    next_ = (next_ + 1) % capacity_;
  }
  sorted_.insert(std::upper_bound(sorted_.begin(), sorted_.end(), x), x);
}

}  // namespace evaluate
