#include "dialog_module.h"

#include "dialog_options.h"
#include "shell/core/args.h"
#include "shell/core/app.h"

namespace shell::modules {

namespace {

// A message box with `buttons`, first the accepting one. One button answers
// nothing; two answer whether the first was chosen.
Outcome message_box(NativeDialogs& native, const Invocation& c, const MessageOptions& options,
                    std::vector<std::string> buttons, bool question) {
  MessageBox box;
  box.options = options;
  if (box.options.ok_label) buttons[0] = *box.options.ok_label;
  if (buttons.size() > 1 && box.options.cancel_label) buttons[1] = *box.options.cancel_label;
  box.buttons = std::move(buttons);
  box.question = question;
  bool accepted = native.message(*c.app, c.window, box);
  return Outcome::success(box.buttons.size() == 1 ? Json(nullptr) : Json(accepted));
}

// Cancelled: null. Opening several: the list. Otherwise the one path.
Outcome file_dialog(NativeDialogs& native, const Invocation& c, const FileOptions& o, bool saving) {
  auto chosen = native.choose_files(*c.app, c.window, o, saving);
  if (!chosen) return Outcome::success(nullptr);
  if (!saving && o.multiple) return Outcome::success(Json(*chosen));
  return Outcome::success(chosen->empty() ? Json(nullptr) : Json(chosen->front()));
}

template <class Options>
auto options_read_by(std::optional<std::string> (*read)(const Json&, Options&)) {
  return [read](ArgReader& in) {
    Options out;
    in.read([&] { return read(in.call().args, out); });
    return out;
  };
}

}  // namespace

shell::Plugin dialog_module(std::shared_ptr<NativeDialogs> native) {
  using shell::reads;
  auto dialogs = reads({}, [native](ArgReader&) -> NativeDialogs& { return *native; });
  // The box is shown on the calling window.
  auto caller = reads({}, [](ArgReader& in) -> const Invocation& { return in.call(); });
  auto message = [](bool with_cancel) {
    std::vector<ArgDecl> keys = {{"message", "string", false}, {"title", "string", true}, {"kind", "string", true},
                                 {"okLabel", "string", true}};
    if (with_cancel) keys.push_back({"cancelLabel", "string", true});
    return reads(std::move(keys), options_read_by(read_message_options));
  };
  auto files = [](bool several) {
    std::vector<ArgDecl> keys = {{"title", "string", true}, {"defaultPath", "string", true}, {"filters", "any", true}};
    if (several) keys.insert(keys.end(), {{"directory", "boolean", true}, {"multiple", "boolean", true}});
    return reads(std::move(keys), options_read_by(read_file_options));
  };
  auto box = [](std::vector<std::string> buttons, bool question) {
    return [buttons, question](NativeDialogs& n, const Invocation& c, const MessageOptions& o) {
      return message_box(n, c, o, buttons, question);
    };
  };
  auto choose = [](bool saving) {
    return [saving](NativeDialogs& n, const Invocation& c, const FileOptions& o) { return file_dialog(n, c, o, saving); };
  };
  return make_plugin("dialog", {
      task_command("message", box({"OK"}, false), dialogs, caller, message(false)),
      task_command("confirm", box({"OK", "Cancel"}, false), dialogs, caller, message(true)),
      task_command("ask", box({"Yes", "No"}, true), dialogs, caller, message(true)),
      task_command("open", choose(false), dialogs, caller, files(true)),
      task_command("save", choose(true), dialogs, caller, files(false)),
  });
}

}  // namespace shell::modules
