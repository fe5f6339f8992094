#pragma once
// Reading named arguments from a command call. All plugins share these
// texts, so the page sees one wording for every argument error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/json.h"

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

// The pieces, for callers that check types themselves.
std::string args_error(std::string_view command, std::string_view key, std::string_view detail);
std::string missing_key_detail(std::string_view command, std::string_view key);
// "invalid type: string \"x\", expected a boolean"
std::string type_mismatch_detail(const Json& found, std::string_view expected);

}  // namespace shell
