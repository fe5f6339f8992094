#include "shell/core/call_turns.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A queued call that notes in the log whether it was served or let go,
// which tells a call served twice or lost from one handled right.
class FakeCall {
 public:
  FakeCall(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  FakeCall(FakeCall&& o) noexcept : name_(std::move(o.name_)), log_(o.log_) { o.log_ = nullptr; }
  FakeCall& operator=(FakeCall&&) = delete;
  ~FakeCall() {
    if (log_) log_->push_back("dropped " + name_);
  }
  void serve() {
    log_->push_back(name_);
    log_ = nullptr;
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// The main loop as the shell uses it: a turn is asked for when the first call
// comes to an empty queue and lasts while calls wait; each turn serves a few.
struct FakeLoop {
  shell::CallTurns<FakeCall> turns;
  std::vector<std::string> log;
  std::vector<int> sent;  // per window, by its first letter
  bool turn_asked = false;

  void add(const std::string& window, int count) {
    for (int i = 0; i < count; ++i) {
      int& n = sent[window[0]];
      turns.add(window, FakeCall(window + std::to_string(n++), &log));
      ask();
    }
  }
  void ask() {
    if (turns.ready()) turn_asked = true;
  }
  void serve(int per_turn) {
    if (!turn_asked) return;  // nobody asked: the loop never calls back
    for (int i = 0; i < per_turn; ++i) {
      auto c = turns.next();
      if (!c) break;
      c->serve();
    }
    turn_asked = turns.ready() > 0;
  }
  FakeLoop() : sent(128, 0) {}
};

struct Case {
  const char* name;
  // "add <window> <n>", "serve <n>" (one turn of at most n calls), "drop <window>",
  // "hold <window>", "release <window>"
  std::vector<std::string> steps;
  std::string served;  // the log, space-separated
};

TEST(CallTurns, WindowsTakeTurnsEachInItsOwnOrderAndAGoneOrHeldWindowHoldsUpOnlyItsCalls) {
  const Case cases[] = {
      {"one window alone is served in the order it called",
       {"add studio 4", "serve 10"},
       "studio0 studio1 studio2 studio3"},
      {"a window calling behind another's flood waits one call per turn, not for the flood",
       {"add studio 6", "add panel 2", "serve 4", "serve 4"},
       "studio0 panel0 studio1 panel1 studio2 studio3 studio4 studio5"},
      {"a call made while a flood is half served is next but one",
       {"add studio 6", "serve 3", "add panel 1", "serve 3", "serve 9"},
       "studio0 studio1 studio2 studio3 panel0 studio4 studio5"},
      {"three windows take turns; one that runs dry drops out of the turn",
       {"add studio 3", "add panel 1", "add agent 2", "serve 9"},
       "studio0 panel0 agent0 studio1 agent1 studio2"},
      {"a window gone mid-queue lets its waiting calls go, once each, and the others are served on",
       {"add studio 5", "add panel 3", "serve 3", "drop studio", "serve 9"},
       "studio0 panel0 studio1 dropped studio2 dropped studio3 dropped studio4 panel1 panel2"},
      {"dropping a window with nothing waiting, or never seen, touches nobody",
       {"add panel 2", "drop studio", "drop agent", "serve 9"},
       "panel0 panel1"},
      {"a queue emptied by a drop asks for a turn again at the next call",
       {"add studio 2", "drop studio", "serve 9", "add panel 1", "serve 9"},
       "dropped studio0 dropped studio1 panel0"},
      {"a queue served empty asks for a turn again at the next call",
       {"add panel 1", "serve 9", "add panel 1", "serve 9"},
       "panel0 panel1"},
      {"a held window's calls, waiting and new, wait for its release in their order; the others go on",
       {"add studio 2", "add panel 1", "hold studio", "add studio 1", "serve 9", "add panel 1", "serve 9",
        "release studio", "serve 9"},
       "panel0 panel1 studio0 studio1 studio2"},
      {"a held window alone asks for no turn until it is released",
       {"hold agent", "add agent 2", "serve 9", "release agent", "serve 1", "serve 9"},
       "agent0 agent1"},
      {"a window dropped while held loses its calls; calls of its next page wait for the release",
       {"add agent 2", "hold agent", "drop agent", "add agent 1", "add panel 1", "serve 9", "release agent",
        "serve 9"},
       "dropped agent0 dropped agent1 panel0 agent2"},
      {"holding or releasing twice counts once",
       {"add studio 1", "hold studio", "hold studio", "release studio", "add studio 1", "release studio",
        "serve 9"},
       "studio0 studio1"},
  };
  for (const auto& c : cases) {
    FakeLoop loop;
    for (const auto& step : c.steps) {
      std::istringstream in(step);
      std::string op, arg;
      in >> op >> arg;
      if (op == "add") {
        int n = 0;
        in >> n;
        loop.add(arg, n);
      } else if (op == "serve") {
        loop.serve(std::stoi(arg));
      } else if (op == "drop") {
        loop.turns.drop(arg);
      } else if (op == "hold") {
        loop.turns.hold(arg);
      } else {
        loop.turns.release(arg);
        loop.ask();
      }
    }
    std::string served;
    for (const auto& s : loop.log) served += (served.empty() ? "" : " ") + s;
    EXPECT_EQ(served, c.served) << c.name;
    EXPECT_EQ(loop.turns.waiting(), 0u) << c.name;
    EXPECT_FALSE(loop.turn_asked) << c.name;
  }
}

}  // namespace
