#include "dialog_module.h"

#include "dialog_options.h"
#include "shell/core/app.h"

namespace shell::modules {

namespace {

// A message box with `buttons`, first the accepting one. One button answers
// nothing; two answer whether the first was chosen.
Outcome message_box(NativeDialogs& native, Invocation& c, std::vector<std::string> buttons, bool question) {
  MessageBox box;
  if (auto e = read_message_options(c.args, box.options)) return Outcome::failure(*e);
  if (box.options.ok_label) buttons[0] = *box.options.ok_label;
  if (buttons.size() > 1 && box.options.cancel_label) buttons[1] = *box.options.cancel_label;
  box.buttons = std::move(buttons);
  box.question = question;
  bool accepted = native.message(*c.app, c.window, box);
  return Outcome::success(box.buttons.size() == 1 ? Json(nullptr) : Json(accepted));
}

// Cancelled: null. Opening several: the list. Otherwise the one path.
Outcome file_dialog(NativeDialogs& native, Invocation& c, bool saving) {
  FileOptions o;
  if (auto e = read_file_options(c.args, o)) return Outcome::failure(*e);
  auto chosen = native.choose_files(*c.app, c.window, o, saving);
  if (!chosen) return Outcome::success(nullptr);
  if (!saving && o.multiple) return Outcome::success(Json(*chosen));
  return Outcome::success(chosen->empty() ? Json(nullptr) : Json(chosen->front()));
}

}  // namespace

shell::Plugin dialog_module(std::shared_ptr<NativeDialogs> native) {
  auto dialogs = [native](auto body) {
    return [native, body](Invocation& c) { return body(*native, c); };
  };
  return make_plugin(
      "dialog",
      {
          {"message", RunOn::Task,
           dialogs([](NativeDialogs& n, Invocation& c) { return message_box(n, c, {"OK"}, false); })},
          {"confirm", RunOn::Task,
           dialogs([](NativeDialogs& n, Invocation& c) { return message_box(n, c, {"OK", "Cancel"}, false); })},
          {"ask", RunOn::Task, dialogs([](NativeDialogs& n, Invocation& c) { return message_box(n, c, {"Yes", "No"}, true); })},
          {"open", RunOn::Task, dialogs([](NativeDialogs& n, Invocation& c) { return file_dialog(n, c, false); })},
          {"save", RunOn::Task, dialogs([](NativeDialogs& n, Invocation& c) { return file_dialog(n, c, true); })},
      });
}

}  // namespace shell::modules
