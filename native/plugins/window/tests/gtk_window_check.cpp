// Runs the window plugin against the real GTK windows of the shell: a hidden,
// minimized "main" window must come back mapped, restored and active, from
// show_window and from a second start alike, and "preference" stays as it was.
// Exit code 0 when every step held; otherwise the failed step on stderr.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/window/tests/fake_shell.h"
#include "plugins/window/window_plugin.h"
#include "shell/core/assets.h"
#include "shell/gtk/gtk_app.h"

namespace {

shell::App* app = nullptr;
shell::Plugin plugin = window_plugin();
std::shared_ptr<fake::RecordingReply> reply;

Display* xdisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

GtkWindow* gtk_window_of(shell::Window& w) {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = all; l; l = l->next) {
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(l->data));
    if (g && GDK_IS_X11_WINDOW(g) && gdk_x11_window_get_xid(g) == w.native_id()) found = GTK_WINDOW(l->data);
  }
  g_list_free(all);
  return found;
}

bool viewable(std::uint64_t xid) {
  XWindowAttributes a;
  return xid && XGetWindowAttributes(xdisplay(), xid, &a) && a.map_state == IsViewable;
}

std::uint64_t active_window() {
  Display* d = xdisplay();
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::uint64_t w = 0;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                         XA_WINDOW, &type, &format, &n, &after, &data) == Success && data && n == 1)
    w = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return w;
}

struct Step {
  std::string name;
  std::function<void()> action;
  std::function<bool()> done;
};

std::vector<Step> steps;
std::size_t current = 0;
bool started = false;
std::chrono::steady_clock::time_point step_deadline;

std::shared_ptr<shell::Window> main_window() { return app->window(MAIN_WINDOW_LABEL); }

bool shown_restored_active() {
  auto w = main_window();
  return w->is_visible() && !w->is_minimized() && viewable(w->native_id()) && active_window() == w->native_id();
}

Step call_show_window(const std::string& name) {
  return {name,
          [] {
            reply = std::make_shared<fake::RecordingReply>();
            shell::Invocation call;
            call.plugin = "mor-window";
            call.command = "show_window";
            call.window = MAIN_WINDOW_LABEL;
            call.app = app;
            call.reply = reply;
            if (!plugin.invoke(call)) std::fprintf(stderr, "show_window not handled\n");
          },
          [] { return reply->answered() && shown_restored_active(); }};
}

Step minimize() {
  return {"minimize", [] { gtk_window_iconify(gtk_window_of(*main_window())); },
          [] { return main_window()->is_minimized() && !viewable(main_window()->native_id()); }};
}

Step hide() {
  return {"hide", [] { main_window()->hide(); },
          [] { return !main_window()->is_visible() && !viewable(main_window()->native_id()); }};
}

void build_steps() {
  auto agent = [] { return app->window(AGENT_WINDOW_LABEL); };
  steps = {
      {"first map", [] { main_window()->show(); }, [] { return viewable(main_window()->native_id()); }},
      minimize(),
      call_show_window("show_window on a minimized window"),
      hide(),
      call_show_window("show_window on a hidden window"),
      {"another window in front", [agent] { agent()->show(); agent()->focus(); },
       [agent] { return active_window() == agent()->native_id() && agent()->native_id() != 0; }},
      call_show_window("show_window on a window behind another"),
      minimize(),
      hide(),
      {"second start on a hidden, minimized window", [] { show_main_window(*app); },
       [] { return shown_restored_active(); }},
      {"preference untouched", [] {}, [] { return !app->window(PREFERENCE_WINDOW_LABEL)->is_visible(); }},
  };
}

gboolean tick(gpointer) {
  if (current == steps.size()) {
    app->exit(0);
    return G_SOURCE_REMOVE;
  }
  Step& s = steps[current];
  if (!started) {
    s.action();
    started = true;
    step_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    return G_SOURCE_CONTINUE;
  }
  if (s.done()) {
    ++current;
    started = false;
    return G_SOURCE_CONTINUE;
  }
  if (std::chrono::steady_clock::now() > step_deadline) {
    auto w = main_window();
    std::fprintf(stderr, "step \"%s\" did not hold: visible=%d minimized=%d viewable=%d active=%d\n", s.name.c_str(),
                 w->is_visible(), w->is_minimized(), viewable(w->native_id()), active_window() == w->native_id());
    app->exit(1);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
  static const shell::AssetTable no_assets{0, nullptr, 0, nullptr, 0};
  shell::ShellContext context;
  context.identity = {"Tervox AI Studio", "TervoxAIStudio", "0.1.0", "ai.tervox.agent.window-check"};
  context.assets = &no_assets;
  for (const char* label : {MAIN_WINDOW_LABEL, PREFERENCE_WINDOW_LABEL, AGENT_WINDOW_LABEL}) {
    shell::WindowDefinition def;
    def.label = label;
    def.route = "index.html";
    def.title = label;
    def.width = 320;
    def.height = 240;
    def.visible = false;
    context.windows.push_back(def);
  }
  shell::Builder builder;
  builder.plugin(window_plugin());
  builder.setup([](shell::App& a) -> std::string {
    app = &a;
    build_steps();
    g_timeout_add(20, tick, nullptr);
    return {};
  });
  return shell::gtk::run(std::move(builder), std::move(context));
}
