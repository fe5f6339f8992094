#include "dialog_options.h"

namespace shell::modules {

namespace {

std::optional<std::string> optional_text(const Json& args, const char* key, std::optional<std::string>& out) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return std::string(key) + " must be text";
  out = it->get<std::string>();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> read_message_options(const Json& args, MessageOptions& out) {
  auto m = args.find("message");
  if (m == args.end() || !m->is_string()) return std::string("message must be text");
  out.message = m->get<std::string>();
  std::optional<std::string> title, kind;
  if (auto e = optional_text(args, "title", title)) return e;
  if (auto e = optional_text(args, "kind", kind)) return e;
  if (auto e = optional_text(args, "okLabel", out.ok_label)) return e;
  if (auto e = optional_text(args, "cancelLabel", out.cancel_label)) return e;
  out.title = title.value_or("");
  if (kind) {
    if (*kind == "info") out.kind = MessageKind::Info;
    else if (*kind == "warning") out.kind = MessageKind::Warning;
    else if (*kind == "error") out.kind = MessageKind::Error;
    else return "kind must be \"info\", \"warning\" or \"error\", not \"" + *kind + "\"";
  }
  return std::nullopt;
}

std::optional<std::string> read_file_options(const Json& args, FileOptions& out) {
  std::optional<std::string> title;
  if (auto e = optional_text(args, "title", title)) return e;
  if (auto e = optional_text(args, "defaultPath", out.default_path)) return e;
  out.title = title.value_or("");
  for (auto [key, flag] : {std::pair{"directory", &out.directory}, std::pair{"multiple", &out.multiple}}) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) continue;
    if (!it->is_boolean()) return std::string(key) + " must be true or false";
    *flag = it->get<bool>();
  }
  auto f = args.find("filters");
  if (f != args.end() && !f->is_null()) {
    if (!f->is_array()) return std::string("filters must be a list of {name, extensions}");
    for (const auto& item : *f) {
      if (!item.is_object() || !item.value("name", Json()).is_string() || !item.value("extensions", Json()).is_array())
        return std::string("filters must be a list of {name, extensions}");
      FileFilter filter{item["name"].get<std::string>(), {}};
      for (const auto& ext : item["extensions"]) {
        if (!ext.is_string()) return std::string("filter extensions must be text");
        std::string e = ext.get<std::string>();
        if (!e.empty() && e[0] == '.') e.erase(0, 1);
        filter.patterns.push_back(e == "*" || e.empty() ? "*" : "*." + e);
      }
      out.filters.push_back(std::move(filter));
    }
  }
  return std::nullopt;
}

}  // namespace shell::modules
