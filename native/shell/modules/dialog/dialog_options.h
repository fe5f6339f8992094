#pragma once
// What a page asks of a dialog, read from the call's arguments.
#include <optional>
#include <string>
#include <vector>

#include "shell/core/json.h"

namespace shell::modules {

enum class MessageKind { Info, Warning, Error };

struct MessageOptions {
  std::string message;
  std::string title;
  MessageKind kind = MessageKind::Info;
  std::optional<std::string> ok_label, cancel_label;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;  // "*.png", from extensions without dots
};

struct FileOptions {
  std::string title;
  std::optional<std::string> default_path;
  bool directory = false;
  bool multiple = false;
  std::vector<FileFilter> filters;
};

// The options, or the error text.
std::optional<std::string> read_message_options(const Json& args, MessageOptions& out);
std::optional<std::string> read_file_options(const Json& args, FileOptions& out);

}  // namespace shell::modules
