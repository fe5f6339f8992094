#pragma once
// The URI schemes of the pages: tervox://localhost/… serves the embedded
// front end, asset://localhost/… the local files the asset scope allows.
#include <webkit2/webkit2.h>

namespace shell::gtk {

class GtkShellApp;

// Registers both schemes on the context, as local and secure ones.
void register_schemes(WebKitWebContext* context, GtkShellApp* app);

}  // namespace shell::gtk
