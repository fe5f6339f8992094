#include <gio/gio.h>

#include "desktop_launcher.h"

namespace shell::modules {

namespace {

std::string take_error(GError* err, const std::string& fallback) {
  std::string s = err && err->message ? err->message : fallback;
  if (err) g_error_free(err);
  return s;
}

class GioLauncher : public DesktopLauncher {
 public:
  std::string open_uri(const std::string& uri) override {
    GError* err = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) return {};
    return "cannot open " + uri + ": " + take_error(err, "no application handles it");
  }

  std::string show_item(const std::string& uri) override {
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus) return "no session bus: " + take_error(err, "unknown error");
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&items, "s", uri.c_str());
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
    g_object_unref(bus);
    if (!reply) return "the file manager did not answer: " + take_error(err, "unknown error");
    g_variant_unref(reply);
    return {};
  }
};

}  // namespace

std::shared_ptr<DesktopLauncher> system_launcher() { return std::make_shared<GioLauncher>(); }

std::string file_uri(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string s = uri ? uri : "file://" + path;
  g_free(uri);
  return s;
}

}  // namespace shell::modules
