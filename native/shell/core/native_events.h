#pragma once
// The names of the events native code sends. Each sender declares its event
// as a NativeEvent, the only kind of name App::emit takes, so this list is
// whole by construction; a page's `emit` of any of these names is refused,
// so that no page can pass for the clipboard, a window or another page.
// The catalogues declare the same events for the pages' types; the program
// refuses to start when a sender's event is missing there.
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class NativeEvent {
 public:
  // Declared once per event, at namespace scope: the name is known from start-up.
  explicit NativeEvent(const char* name);
  NativeEvent(const NativeEvent&) = delete;
  NativeEvent& operator=(const NativeEvent&) = delete;

  const std::string& name() const { return name_; }
  operator const std::string&() const { return name_; }

 private:
  std::string name_;
};

// Whether native code sends an event of this name.
bool is_native_event(std::string_view name);

// Every event name a sender linked into this program declared.
std::set<std::string> native_events();
// The events senders declared that `catalogued` (the names the catalogues
// mark as sent by native code) lacks, in name order.
std::vector<std::string> uncatalogued_native_events(const std::set<std::string>& catalogued);

}  // namespace shell
