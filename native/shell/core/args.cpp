#include "shell/core/args.h"

#include "shell/core/plugin.h"

namespace shell {

std::string args_error(std::string_view command, std::string_view key, std::string_view detail) {
  std::string s = "invalid args `";
  s.append(key).append("` for command `").append(command).append("`: ").append(detail);
  return s;
}

std::string missing_key_detail(std::string_view command, std::string_view key) {
  std::string s = "command ";
  s.append(command).append(" missing required key ").append(key);
  return s;
}

static std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

std::string type_mismatch_detail(const Json& found, std::string_view expected) {
  std::string s = "invalid type: ";
  s.append(describe(found)).append(", expected ").append(expected);
  return s;
}

namespace {

// Finds the value of `key`, or returns the error text.
std::optional<std::string> lookup(const Invocation& call, std::string_view key, const Json*& out) {
  if (!call.args.is_object()) return args_error(call.command, key, missing_key_detail(call.command, key));
  auto it = call.args.find(std::string(key));
  if (it == call.args.end()) return args_error(call.command, key, missing_key_detail(call.command, key));
  out = &*it;
  return std::nullopt;
}

std::optional<std::string> mismatch(const Invocation& call, std::string_view key, const Json& v,
                                    std::string_view expected) {
  return args_error(call.command, key, type_mismatch_detail(v, expected));
}

}  // namespace

std::optional<std::string> read_arg(const Invocation& call, std::string_view key, bool& out) {
  const Json* v = nullptr;
  if (auto e = lookup(call, key, v)) return e;
  if (!v->is_boolean()) return mismatch(call, key, *v, "a boolean");
  out = v->get<bool>();
  return std::nullopt;
}

std::optional<std::string> read_arg(const Invocation& call, std::string_view key, std::string& out) {
  const Json* v = nullptr;
  if (auto e = lookup(call, key, v)) return e;
  if (!v->is_string()) return mismatch(call, key, *v, "a string");
  out = v->get<std::string>();
  return std::nullopt;
}

std::optional<std::string> read_arg(const Invocation& call, std::string_view key, double& out) {
  const Json* v = nullptr;
  if (auto e = lookup(call, key, v)) return e;
  if (!v->is_number()) return mismatch(call, key, *v, "f64");
  out = v->get<double>();
  return std::nullopt;
}

std::optional<std::string> read_arg(const Invocation& call, std::string_view key, std::int64_t& out) {
  const Json* v = nullptr;
  if (auto e = lookup(call, key, v)) return e;
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return mismatch(call, key, *v, "i64");
    out = static_cast<std::int64_t>(u);
    return std::nullopt;
  }
  if (!v->is_number_integer()) return mismatch(call, key, *v, "i64");
  out = v->get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::string> read_arg(const Invocation& call, std::string_view key, std::uint64_t& out) {
  const Json* v = nullptr;
  if (auto e = lookup(call, key, v)) return e;
  if (v->is_number_unsigned()) {
    out = v->get<std::uint64_t>();
    return std::nullopt;
  }
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    out = static_cast<std::uint64_t>(v->get<std::int64_t>());
    return std::nullopt;
  }
  return mismatch(call, key, *v, "u64");
}

std::optional<std::string> read_arg(const Invocation& call, std::string_view key,
                                    std::vector<std::string>& out) {
  const Json* v = nullptr;
  if (auto e = lookup(call, key, v)) return e;
  if (!v->is_array()) return mismatch(call, key, *v, "a sequence");
  std::vector<std::string> r;
  r.reserve(v->size());
  for (const auto& item : *v) {
    if (!item.is_string()) return mismatch(call, key, item, "a string");
    r.push_back(item.get<std::string>());
  }
  out = std::move(r);
  return std::nullopt;
}

std::optional<std::string> read_arg(const Invocation& call, std::string_view key, Json& out) {
  const Json* v = nullptr;
  if (auto e = lookup(call, key, v)) return e;
  out = *v;
  return std::nullopt;
}

std::optional<std::string> read_options_arg(const Invocation& call, std::string_view key, Json& out) {
  out = Json::object();
  if (!call.args.is_object()) return std::nullopt;
  auto it = call.args.find(std::string(key));
  if (it == call.args.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) return std::string(key) + " must be an object";
  out = *it;
  return std::nullopt;
}

template <class T>
std::optional<std::string> read_optional_arg(const Invocation& call, std::string_view key,
                                             std::optional<T>& out) {
  out.reset();
  if (!call.args.is_object()) return std::nullopt;
  auto it = call.args.find(std::string(key));
  if (it == call.args.end() || it->is_null()) return std::nullopt;
  T value{};
  if (auto e = read_arg(call, key, value)) return e;
  out = std::move(value);
  return std::nullopt;
}

template std::optional<std::string> read_optional_arg<bool>(const Invocation&, std::string_view,
                                                            std::optional<bool>&);
template std::optional<std::string> read_optional_arg<std::string>(const Invocation&, std::string_view,
                                                                   std::optional<std::string>&);
template std::optional<std::string> read_optional_arg<double>(const Invocation&, std::string_view,
                                                              std::optional<double>&);
template std::optional<std::string> read_optional_arg<std::int64_t>(const Invocation&, std::string_view,
                                                                    std::optional<std::int64_t>&);
template std::optional<std::string> read_optional_arg<std::uint64_t>(const Invocation&, std::string_view,
                                                                     std::optional<std::uint64_t>&);
template std::optional<std::string> read_optional_arg<std::vector<std::string>>(
    const Invocation&, std::string_view, std::optional<std::vector<std::string>>&);
template std::optional<std::string> read_optional_arg<Json>(const Invocation&, std::string_view,
                                                            std::optional<Json>&);

}  // namespace shell
