#pragma once
#include <string>
#include <utility>

#include "shell/core/json.h"

namespace shell {

// What a command answers: a JSON value, or one error string.
struct Outcome {
  bool ok = true;
  Json value;         // valid when ok
  std::string error;  // valid when !ok

  static Outcome success(Json v = nullptr) { return Outcome{true, std::move(v), {}}; }
  static Outcome failure(std::string e) { return Outcome{false, nullptr, std::move(e)}; }
  // Success when `error` is empty, else that failure.
  static Outcome from_error(std::string error) { return error.empty() ? success() : failure(std::move(error)); }
};

}  // namespace shell
