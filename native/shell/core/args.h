#pragma once
// Reading named arguments from a command call. All plugins share these
// texts, so the page sees one wording for every argument error.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "shell/core/json.h"
#include "shell/core/outcome.h"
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
//
// A spec also says which key it reads (`declare`), so a table row knows its
// arguments and a test can hold them against the catalogue.
template <class T>
constexpr const char* arg_kind() {
  if constexpr (std::is_same_v<T, std::string>) return "string";
  else if constexpr (std::is_same_v<T, bool>) return "boolean";
  else if constexpr (std::is_arithmetic_v<T>) return "number";
  else if constexpr (std::is_same_v<T, std::vector<std::string>>) return "string[]";
  else return "any";
}

template <class T>
struct Arg {
  using type = T;
  std::string_view key;
  std::optional<std::string> read(const Invocation& call, T& out) const { return read_arg(call, key, out); }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({std::string(key), arg_kind<T>(), false}); }
};

template <class T>
struct OptionalArg {
  using type = std::optional<T>;
  std::string_view key;
  std::optional<std::string> read(const Invocation& call, std::optional<T>& out) const {
    return read_optional_arg(call, key, out);
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({std::string(key), arg_kind<T>(), true}); }
};

struct OptionsArg {
  using type = Json;
  std::string_view key;
  std::optional<std::string> read(const Invocation& call, Json& out) const { return read_options_arg(call, key, out); }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({std::string(key), "object", true}); }
};

template <class T>
constexpr Arg<T> arg(std::string_view key) { return {key}; }
template <class T>
constexpr OptionalArg<T> optional_arg(std::string_view key) { return {key}; }
constexpr OptionsArg options_arg(std::string_view key) { return {key}; }

namespace detail {
template <class S, class = void>
struct declares : std::false_type {};
template <class S>
struct declares<S, std::void_t<decltype(std::declval<const S&>().declare(std::declval<std::vector<ArgDecl>&>()))>>
    : std::true_type {};

// The keys the specs read, or nothing when one of them does not say.
template <class... Specs>
std::optional<std::vector<ArgDecl>> declared_args(const Specs&... specs) {
  if constexpr ((declares<Specs>::value && ...)) {
    std::vector<ArgDecl> out;
    (specs.declare(out), ...);
    return out;
  } else {
    return std::nullopt;
  }
}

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
CommandBody takes(Body body, Specs... specs) {
  CommandBody out;
  out.args = detail::declared_args(specs...);
  out.run = [body = std::move(body), specs = std::make_tuple(std::move(specs)...)](Invocation& call) -> Outcome {
    return detail::call_with_args(body, call, specs, std::index_sequence_for<Specs...>{});
  };
  return out;
}

// The same body, saying what kind of value it answers ("boolean", "string",
// "null" …), so a test can hold it against the catalogue's result.
inline CommandBody answering(std::string kind, CommandBody body) {
  body.answers = std::move(kind);
  return body;
}

// A spec with a default: the body gets `fallback` when the key is absent or null.
template <class T>
struct OptionalArgOr {
  using type = T;
  std::string_view key;
  T fallback;
  std::optional<std::string> read(const Invocation& call, T& out) const {
    std::optional<T> v;
    if (auto e = read_optional_arg(call, key, v)) return e;
    out = v ? std::move(*v) : fallback;
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({std::string(key), arg_kind<T>(), true}); }
};
template <class T>
OptionalArgOr<T> optional_arg(std::string_view key, T fallback) { return {key, std::move(fallback)}; }

// For a spec made of several keys or checked further: it reads through an
// ArgReader, which stops at the first error and keeps it as the answer.
class ArgReader {
 public:
  explicit ArgReader(const Invocation& call) : call_(&call) {}
  const Invocation& call() const { return *call_; }
  const std::optional<std::string>& error() const { return error_; }
  // Runs `step`, which answers an error text or nullopt, unless an earlier read failed.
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
    T out{};
    read([&] { return OptionalArgOr<T>{key, std::move(fallback)}.read(*call_, out); });
    return out;
  }

 private:
  const Invocation* call_;
  std::optional<std::string> error_;
};

// A value the body takes by reference (a table the module holds).
template <class T>
struct Ref {
  T* to = nullptr;
  operator T&() const { return *to; }
};

template <class F>
struct ReadWith {
  using result = std::invoke_result_t<const F&, ArgReader&>;
  using type = std::conditional_t<std::is_lvalue_reference_v<result>, Ref<std::remove_reference_t<result>>, result>;
  F read_value;
  std::optional<std::string> read(const Invocation& call, type& out) const {
    ArgReader in(call);
    if constexpr (std::is_lvalue_reference_v<result>) out.to = &read_value(in);
    else out = read_value(in);
    return in.error();
  }
};

// A reader of its own (an ArgReader function) that says which keys it reads;
// a reader that reads no key says so with an empty list.
template <class F>
struct Declared : ReadWith<F> {
  std::vector<ArgDecl> keys;
  void declare(std::vector<ArgDecl>& out) const { out.insert(out.end(), keys.begin(), keys.end()); }
};
template <class F>
Declared<F> reads(std::vector<ArgDecl> keys, F read_value) { return {{std::move(read_value)}, std::move(keys)}; }

namespace detail {
template <class S, class = void>
struct is_spec : std::false_type {};
template <class S>
struct is_spec<S, std::void_t<typename S::type>> : std::true_type {};
template <class S>
auto as_spec(S s) {
  if constexpr (is_spec<S>::value) return s;
  else return ReadWith<S>{std::move(s)};
}
}  // namespace detail

// A table row whose body takes only its typed values: specs, or functions of
// an ArgReader, read in the row's order.
template <class Body, class... Specs>
Command typed_command(std::string name, RunOn run, Body body, Specs... specs) {
  return {std::move(name), run,
          takes([body = std::move(body)](Invocation&, auto&... values) { return body(values...); },
                detail::as_spec(std::move(specs))...)};
}
// The same for a body that runs on the worker pool, as most do.
template <class Body, class... Specs>
Command task_command(std::string name, Body body, Specs... specs) {
  return typed_command(std::move(name), RunOn::Task, std::move(body), std::move(specs)...);
}

}  // namespace shell
