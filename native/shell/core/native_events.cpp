#include "shell/core/native_events.h"

#include <mutex>
#include <set>

namespace shell {

namespace {

struct Names {
  std::mutex mutex;
  std::set<std::string, std::less<>> set;
};

// Made on first use: the names are declared during static initialisation.
Names& names() {
  static Names n;
  return n;
}

}  // namespace

NativeEvent::NativeEvent(const char* name) : name_(name) {
  auto& n = names();
  std::lock_guard lock(n.mutex);
  n.set.insert(name_);
}

bool is_native_event(std::string_view name) {
  auto& n = names();
  std::lock_guard lock(n.mutex);
  return n.set.count(name) > 0;
}

std::set<std::string> native_events() {
  auto& n = names();
  std::lock_guard lock(n.mutex);
  return {n.set.begin(), n.set.end()};
}

std::vector<std::string> uncatalogued_native_events(const std::set<std::string>& catalogued) {
  std::vector<std::string> out;
  for (const auto& name : native_events())
    if (!catalogued.count(name)) out.push_back(name);
  return out;
}

}  // namespace shell
