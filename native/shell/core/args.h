#pragma once
// Reading named arguments from a command call. All plugins share these
// texts, so the page sees one wording for every argument error.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "shell/core/json.h"
#include "shell/core/outcome.h"

namespace shell {

struct Invocation;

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

// `key` as a loose object of options: absent or null reads as an empty
// object; any other value is refused.
std::optional<std::string> read_options_arg(const Invocation& call, std::string_view key, Json& out);

// The pieces, for callers that check types themselves.
std::string args_error(std::string_view command, std::string_view key, std::string_view detail);
std::string missing_key_detail(std::string_view command, std::string_view key);
// "invalid type: string \"x\", expected a boolean"
std::string type_mismatch_detail(const Json& found, std::string_view expected);

// Typed arguments for command tables. A spec reads one value for a body:
// `type` is what the body receives, and `read` fills it or answers the error
// text. Modules write specs of their own the same way (a resource looked up
// by its id, a checked pair of values).
template <class T>
struct Arg {
  using type = T;
  std::string_view key;
  std::optional<std::string> read(const Invocation& call, T& out) const { return read_arg(call, key, out); }
};

template <class T>
struct OptionalArg {
  using type = std::optional<T>;
  std::string_view key;
  std::optional<std::string> read(const Invocation& call, std::optional<T>& out) const {
    return read_optional_arg(call, key, out);
  }
};

struct OptionsArg {
  using type = Json;
  std::string_view key;
  std::optional<std::string> read(const Invocation& call, Json& out) const { return read_options_arg(call, key, out); }
};

template <class T>
constexpr Arg<T> arg(std::string_view key) { return {key}; }
template <class T>
constexpr OptionalArg<T> optional_arg(std::string_view key) { return {key}; }
constexpr OptionsArg options_arg(std::string_view key) { return {key}; }

namespace detail {
template <class Body, class Specs, std::size_t... I>
Outcome call_with_args(const Body& body, Invocation& call, const Specs& specs, std::index_sequence<I...>) {
  std::tuple<typename std::tuple_element_t<I, Specs>::type...> values;
  std::optional<std::string> error;
  // Left to right, stopping at the first that fails: the page hears about
  // the first bad argument in the spec's order.
  (void)(((error = std::get<I>(specs).read(call, std::get<I>(values))), !error) && ...);
  if (error) return Outcome::failure(std::move(*error));
  return body(call, std::get<I>(values)...);
}
}  // namespace detail

// A command body on typed arguments: `body(call, values...)` runs once every
// spec has read its value.
template <class Body, class... Specs>
std::function<Outcome(Invocation&)> takes(Body body, Specs... specs) {
  return [body = std::move(body), specs = std::make_tuple(std::move(specs)...)](Invocation& call) -> Outcome {
    return detail::call_with_args(body, call, specs, std::index_sequence_for<Specs...>{});
  };
}

}  // namespace shell
