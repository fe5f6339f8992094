#include <gtk/gtk.h>

#include <future>

#include "native_dialogs.h"
#include "shell/core/app.h"
#include "shell/gtk/toolkit_window.h"

namespace shell::modules {

namespace {

GtkWindow* parent_of(App& app, const std::string& label) {
  auto w = app.window(label);
  GtkWidget* top = w ? gtk::toplevel_of(*w) : nullptr;
  return top ? GTK_WINDOW(top) : nullptr;
}

// Shows the dialog that `make` builds on the main thread and waits on this
// worker for its response; `finish` turns the response into the answer.
template <class Answer>
Answer run_dialog(App& app, std::function<GtkWidget*()> make, std::function<Answer(GtkWidget*, int)> finish) {
  auto done = std::make_shared<std::promise<Answer>>();
  auto answer = done->get_future();
  struct Pending {
    std::shared_ptr<std::promise<Answer>> done;
    std::function<Answer(GtkWidget*, int)> finish;
  };
  app.run_on_main([make, finish, done] {
    GtkWidget* d = make();
    auto* pending = new Pending{done, finish};
    g_signal_connect_data(d, "response", G_CALLBACK(+[](GtkDialog* dlg, int response, gpointer p) {
                            auto* pd = static_cast<Pending*>(p);
                            if (pd->done) {
                              pd->done->set_value(pd->finish(GTK_WIDGET(dlg), response));
                              pd->done.reset();
                            }
                            gtk_widget_destroy(GTK_WIDGET(dlg));
                          }),
                          pending, [](gpointer p, GClosure*) {
                            auto* pd = static_cast<Pending*>(p);
                            // Destroyed without a response: answer as cancelled.
                            if (pd->done) pd->done->set_value(pd->finish(nullptr, GTK_RESPONSE_DELETE_EVENT));
                            delete pd;
                          },
                          GConnectFlags(0));
    gtk_widget_show(d);
    gtk_window_present(GTK_WINDOW(d));
  });
  return answer.get();
}

GtkMessageType message_type(MessageKind k) {
  switch (k) {
    case MessageKind::Warning: return GTK_MESSAGE_WARNING;
    case MessageKind::Error: return GTK_MESSAGE_ERROR;
    default: return GTK_MESSAGE_INFO;
  }
}

bool message_box(App& app, const std::string& parent, const MessageBox& box) {
  const MessageOptions& o = box.options;
  const auto& buttons = box.buttons;
  bool question = box.question;
  return run_dialog<bool>(
      app,
      [&app, parent, o, buttons, question] {
        GtkWidget* d = gtk_message_dialog_new(parent_of(app, parent), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                              question ? GTK_MESSAGE_QUESTION : message_type(o.kind), GTK_BUTTONS_NONE,
                                              "%s", o.message.c_str());
        if (question && o.kind != MessageKind::Info)
          g_object_set(d, "message-type", message_type(o.kind), nullptr);
        if (!o.title.empty()) gtk_window_set_title(GTK_WINDOW(d), o.title.c_str());
        if (buttons.size() > 1) gtk_dialog_add_button(GTK_DIALOG(d), buttons[1].c_str(), GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(d), buttons[0].c_str(), GTK_RESPONSE_OK);
        gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
        return d;
      },
      [](GtkWidget*, int response) { return response == GTK_RESPONSE_OK; });
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* ff = gtk_file_filter_new();
    gtk_file_filter_set_name(ff, f.name.c_str());
    for (const auto& p : f.patterns) gtk_file_filter_add_pattern(ff, p.c_str());
    gtk_file_chooser_add_filter(chooser, ff);
  }
}

// A default path names a folder to start in, or a file (in its folder).
void apply_default_path(GtkFileChooser* chooser, const std::optional<std::string>& path, bool saving) {
  if (!path || path->empty()) return;
  if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path->c_str());
    return;
  }
  g_autofree char* dir = g_path_get_dirname(path->c_str());
  g_autofree char* base = g_path_get_basename(path->c_str());
  if (g_path_is_absolute(path->c_str()) && g_file_test(dir, G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(chooser, dir);
  if (saving)
    gtk_file_chooser_set_current_name(chooser, g_path_is_absolute(path->c_str()) ? base : path->c_str());
  else if (g_file_test(path->c_str(), G_FILE_TEST_EXISTS))
    gtk_file_chooser_set_filename(chooser, path->c_str());
}

using Paths = std::optional<std::vector<std::string>>;

Paths file_dialog(App& app, const std::string& parent, const FileOptions& o, bool saving) {
  return run_dialog<Paths>(
      app,
      [&app, parent, o, saving] {
        GtkFileChooserAction action = saving        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
        GtkWidget* d = gtk_file_chooser_dialog_new(o.title.empty() ? nullptr : o.title.c_str(), parent_of(app, parent),
                                                   action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                   saving ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_set_modal(GTK_WINDOW(d), TRUE);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_file_chooser_set_select_multiple(chooser, !saving && o.multiple);
        if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        add_filters(chooser, o.filters);
        apply_default_path(chooser, o.default_path, saving);
        return d;
      },
      [](GtkWidget* d, int response) -> Paths {
        if (!d || response != GTK_RESPONSE_ACCEPT) return std::nullopt;
        std::vector<std::string> chosen;
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
        for (GSList* n = names; n; n = n->next) chosen.emplace_back(static_cast<char*>(n->data));
        g_slist_free_full(names, g_free);
        return chosen;
      });
}

class GtkDialogs final : public NativeDialogs {
 public:
  bool message(App& app, const std::string& parent, const MessageBox& box) override {
    return message_box(app, parent, box);
  }
  Paths choose_files(App& app, const std::string& parent, const FileOptions& options, bool saving) override {
    return file_dialog(app, parent, options, saving);
  }
};

}  // namespace

std::shared_ptr<NativeDialogs> platform_dialogs() { return std::make_shared<GtkDialogs>(); }

}  // namespace shell::modules
