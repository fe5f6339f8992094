#pragma once
// The GTK widgets behind a window of this backend, for the linux/ files of
// the shell's modules. Main thread only.
typedef struct _GtkWidget GtkWidget;

namespace shell {
class Window;
}

namespace shell::gtk {

// The toplevel GtkWindow; nullptr for a window this backend did not make.
GtkWidget* toplevel_of(const Window& w);
// The window's WebKitWebView; nullptr for a window this backend did not make.
GtkWidget* webview_of(const Window& w);

}  // namespace shell::gtk
