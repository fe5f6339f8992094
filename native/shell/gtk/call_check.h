#pragma once
// What a page's call may carry, checked in the page before it is sent. The
// engine's message serialiser drops a call that holds a function or a symbol
// without a word, loses big integers and gives up on deep nesting: the
// caller would wait for ever. A refused call fails at once, naming the value.
#include <string>

namespace shell::gtk {

// The deepest nesting a call's arguments may have. The serialiser of this
// WebKitGTK carries 20,000 levels and gives up before 30,000.
constexpr int kMaxCallDepth = 10000;

// Script text that defines `unsendable(value)`: null when the value can be
// sent, else why not ("args.list[3] is a symbol"). It walks without
// recursion, so no nesting exhausts the page's stack.
std::string call_check_script();

}  // namespace shell::gtk
