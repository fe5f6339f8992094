#pragma once
// What a page's call may carry, checked in the page before it is sent: a
// refused call fails at once, naming the value, instead of never settling or
// holding the page while a huge value is walked and written out.
#include <cstddef>
#include <string>

namespace shell::gtk {

// The deepest nesting a call's arguments may have. Native code writes values
// back out recursively (answers, and events, which reach the pages as script
// text that each page's parser reads recursively as well): this depth keeps
// both far inside their stacks.
constexpr int kMaxCallDepth = 10000;

// Characters of text and members of lists and objects one call may hold in
// all, a build setting (TERVOX_MAX_CALL_MB, in units of 2^20). It must hold
// the largest document a wizard sends, as base64 text.
extern const std::size_t kMaxCallSize;

// Members of lists and objects one call may hold in all. Bytes cross as
// base64 text, so no call of ours comes near it; reading a million members
// held the main thread 780 ms here (load 32 on 8 cores), forty million 20 s.
constexpr std::size_t kMaxCallMembers = std::size_t{1} << 18;

// What native code checks again, since a page may post to the channel past
// the bridge: the length of the call's JSON text, before it is read (twice
// the size, for escapes, and room for the message around the arguments),
// and the members and nesting of the message while it is read.
extern const std::size_t kMaxCallText;
constexpr std::size_t kMaxMessageMembers = kMaxCallMembers + 4096;
constexpr std::size_t kMaxMessageDepth = kMaxCallDepth + 1;

// Script text that defines `unsendable(value)`: null when the value can be
// sent, else why not ("args.list[3] is a symbol, ...").
std::string call_check_script();

}  // namespace shell::gtk
