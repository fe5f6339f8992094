#pragma once
// Reading named arguments from a command call. All plugins share these
// texts, so the page sees one wording for every argument error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "shell/core/json.h"
#include "shell/core/plugin.h"

namespace shell {

// Reads key `key` of the call's argument object into `out`.
// Returns the full error text ("invalid args `k` for command `c`: ...") on failure.
std::optional<std::string> read_arg(const Invocation& call, std::string_view key, bool& out);
std::optional<std::string> read_arg(const Invocation& call, std::string_view key, std::string& out);
std::optional<std::string> read_arg(const Invocation& call, std::string_view key, double& out);
std::optional<std::string> read_arg(const Invocation& call, std::string_view key, std::int64_t& out);
std::optional<std::string> read_arg(const Invocation& call, std::string_view key, std::uint64_t& out);
std::optional<std::string> read_arg(const Invocation& call, std::string_view key,
                                    std::vector<std::string>& out);
// Any JSON value, present (null included).
std::optional<std::string> read_arg(const Invocation& call, std::string_view key, Json& out);

// Optional argument: absent or null leaves `out` unset; a wrong type is an error.
template <class T>
std::optional<std::string> read_optional_arg(const Invocation& call, std::string_view key,
                                             std::optional<T>& out);

// The pieces, for callers that check types themselves.
std::string args_error(std::string_view command, std::string_view key, std::string_view detail);
std::string missing_key_detail(std::string_view command, std::string_view key);
// "invalid type: string \"x\", expected a boolean"
std::string type_mismatch_detail(const Json& found, std::string_view expected);

// ---- commands on typed arguments ---------------------------------------------

// Reads a call's arguments one after another. After the first error nothing
// more is read, and that error is the call's answer.
class ArgReader {
 public:
  explicit ArgReader(const Invocation& call) : call_(&call) {}
  const Invocation& call() const { return *call_; }
  const std::optional<std::string>& error() const { return error_; }

  // Runs `read`, which answers an error text or nullopt, unless an earlier
  // argument failed.
  template <class F>
  void read(F&& step) {
    if (!error_) error_ = step();
  }
  template <class T>
  T required(std::string_view key) {
    T out{};
    read([&] { return read_arg(*call_, key, out); });
    return out;
  }
  template <class T>
  T optional(std::string_view key, T fallback) {
    std::optional<T> v;
    read([&] { return read_optional_arg(*call_, key, v); });
    return v ? std::move(*v) : std::move(fallback);
  }

 private:
  const Invocation* call_;
  std::optional<std::string> error_;
};

// Readers for typed_command: each gives one argument of the body. They keep
// `key` as a view, so it is a literal.
template <class T>
auto arg(std::string_view key) {
  return [key](ArgReader& in) { return in.required<T>(key); };
}
template <class T>
auto optional_arg(std::string_view key, T fallback) {
  return [key, fallback](ArgReader& in) { return in.optional<T>(key, fallback); };
}

// A table row whose body takes typed arguments: the readers run in order on
// the call, then `body` gets their values and answers the outcome.
template <class Body, class... Readers>
Command typed_command(std::string name, RunOn run, Body body, Readers... readers) {
  return {std::move(name), run, [body, readers...](Invocation& call) -> Outcome {
            ArgReader in(call);
            // A braced list runs the readers left to right.
            std::tuple<std::invoke_result_t<const Readers&, ArgReader&>...> values{readers(in)...};
            if (in.error()) return Outcome::failure(*in.error());
            return std::apply(body, std::move(values));
          }};
}

// The same for a body that runs on the worker pool, as most do.
template <class Body, class... Readers>
Command task_command(std::string name, Body body, Readers... readers) {
  return typed_command(std::move(name), RunOn::Task, std::move(body), std::move(readers)...);
}

}  // namespace shell
