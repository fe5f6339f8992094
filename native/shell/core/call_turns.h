#pragma once
// Page calls waiting for the main thread, served by window in turn. Every
// page's calls reach the one main thread; served in the order they came, a
// page that sends thousands at once (the studio) kept the panel's few calls
// of a copy (read it, write its row, let it go) waiting behind all of them,
// over a second on a loaded machine. A window's calls keep their order; the
// windows take one call each in turn.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace shell {

template <class Call>
class CallTurns {
 public:
  // Answers whether nothing was waiting before: the caller then asks for a turn to serve.
  bool add(const std::string& window, Call call) {
    const bool was_empty = waiting_ == 0;
    lane(window).calls.push_back(std::move(call));
    ++waiting_;
    return was_empty;
  }

  // The next call in turn, or none when nothing waits.
  std::optional<Call> next() {
    for (std::size_t i = 0; waiting_ && i < lanes_.size(); ++i) {
      auto& l = lanes_[(turn_ + i) % lanes_.size()];
      if (l.calls.empty()) continue;
      turn_ = (turn_ + i + 1) % lanes_.size();
      Call c = std::move(l.calls.front());
      l.calls.pop_front();
      --waiting_;
      return c;
    }
    return std::nullopt;
  }

  // Lets go of the calls `window` still has waiting (its page is gone);
  // answers how many there were. The other windows' calls are untouched.
  std::size_t drop(const std::string& window) {
    for (auto& l : lanes_) {
      if (l.window != window) continue;
      std::size_t n = l.calls.size();
      std::deque<Call>().swap(l.calls);
      waiting_ -= n;
      return n;
    }
    return 0;
  }

  std::size_t waiting() const { return waiting_; }

 private:
  struct Lane {
    std::string window;
    std::deque<Call> calls;
  };
  // A program has a handful of windows, each kept once it called.
  Lane& lane(const std::string& window) {
    for (auto& l : lanes_)
      if (l.window == window) return l;
    lanes_.emplace_back().window = window;
    return lanes_.back();
  }

  std::deque<Lane> lanes_;  // a deque: a vector would copy the calls as it grows
  std::size_t turn_ = 0;
  std::size_t waiting_ = 0;
};

}  // namespace shell
