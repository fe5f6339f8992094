#pragma once
// Page calls waiting for the main thread, served by window in turn. Every
// page's calls reach the one main thread; served in the order they came, a
// page that sends thousands at once (the studio) kept the panel's few calls
// of a copy (read it, write its row, let it go) waiting behind all of them,
// over a second on a loaded machine. A window's calls keep their order; the
// windows take one call each in turn. A window whose call is being read
// elsewhere is held: its later calls wait behind that one, the others go on.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace shell {

template <class Call>
class CallTurns {
 public:
  void add(const std::string& window, Call call) {
    Lane& l = lane(window);
    l.calls.push_back(std::move(call));
    ++waiting_;
    if (!l.held) ++ready_;
  }

  // The next call in turn of a window not held, or none.
  std::optional<Call> next() {
    for (std::size_t i = 0; ready_ && i < lanes_.size(); ++i) {
      auto& l = lanes_[(turn_ + i) % lanes_.size()];
      if (l.held || l.calls.empty()) continue;
      turn_ = (turn_ + i + 1) % lanes_.size();
      Call c = std::move(l.calls.front());
      l.calls.pop_front();
      --waiting_;
      --ready_;
      return c;
    }
    return std::nullopt;
  }

  // Holds back `window`'s calls, those waiting and those to come, until it is released.
  void hold(const std::string& window) {
    Lane& l = lane(window);
    if (l.held) return;
    l.held = true;
    ready_ -= l.calls.size();
  }
  void release(const std::string& window) {
    Lane& l = lane(window);
    if (!l.held) return;
    l.held = false;
    ready_ += l.calls.size();
  }

  // Lets go of the calls `window` still has waiting (its page is gone);
  // answers how many there were. The other windows' calls are untouched. A
  // hold stays until it is released.
  std::size_t drop(const std::string& window) {
    for (auto& l : lanes_) {
      if (l.window != window) continue;
      std::size_t n = l.calls.size();
      std::deque<Call>().swap(l.calls);
      waiting_ -= n;
      if (!l.held) ready_ -= n;
      return n;
    }
    return 0;
  }

  std::size_t waiting() const { return waiting_; }
  // Calls that a turn would serve now: those of the windows not held.
  std::size_t ready() const { return ready_; }

 private:
  struct Lane {
    std::string window;
    std::deque<Call> calls;
    bool held = false;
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
  std::size_t ready_ = 0;
};

}  // namespace shell
