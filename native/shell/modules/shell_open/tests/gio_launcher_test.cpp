// Runs on a private session bus (dbus-run-session): a stand-in file manager
// owns org.freedesktop.FileManager1 and records what it is asked to show.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "desktop_launcher.h"

namespace {

const char* kIntrospection =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' name='uris' direction='in'/>"
    "<arg type='s' name='startup_id' direction='in'/></method>"
    "</interface></node>";

class FakeFileManager {
 public:
  FakeFileManager() {
    ready_ = false;
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return ready_; });
  }
  ~FakeFileManager() {
    g_main_loop_quit(loop_);
    thread_.join();
  }
  bool owned() const { return owned_; }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  void run() {
    GMainContext* ctx = g_main_context_new();
    g_main_context_push_thread_default(ctx);
    loop_ = g_main_loop_new(ctx, FALSE);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
           GDBusMethodInvocation* inv, gpointer self) {
          GVariantIter* it = nullptr;
          const gchar* startup = nullptr;
          g_variant_get(params, "(as&s)", &it, &startup);
          const gchar* uri;
          auto* fm = static_cast<FakeFileManager*>(self);
          while (g_variant_iter_next(it, "&s", &uri)) {
            std::lock_guard lock(fm->mutex_);
            fm->shown_.push_back(uri);
          }
          g_variant_iter_free(it);
          g_dbus_method_invocation_return_value(inv, nullptr);
        },
        nullptr, nullptr, {}};
    if (bus) {
      g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (r) {
        guint32 code = 0;
        g_variant_get(r, "(u)", &code);
        owned_ = code == 1;
        g_variant_unref(r);
      }
    }
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    cv_.notify_all();
    g_main_loop_run(loop_);
    g_dbus_node_info_unref(node);
    if (bus) g_object_unref(bus);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
  }

  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ready_ = false, owned_ = false;
  std::vector<std::string> shown_;
};

}  // namespace

// First, before GLib reads (and keeps) the user's folders: the default handler
// for web links is a test opener of this run's own, never the desktop's browser.
TEST(GioLauncher, OpensALinkWithItsDefaultHandler) {
  namespace fs = std::filesystem;
  auto dir = fs::temp_directory_path() / ("tervox-opener-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data" / "applications");
  fs::create_directories(dir / "config");
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  auto opened = dir / "opened.txt";
  auto opener = dir / "opener.sh";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  std::ofstream(dir / "data" / "applications" / "tervox-test-opener.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" << opener.string()
      << " %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n";
  std::ofstream(dir / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=tervox-test-opener.desktop\n";

  auto launcher = shell::modules::system_launcher();
  ASSERT_EQ(launcher->open_uri("https://example.com/a?b=1"), "");
  // A bound for the started opener, not a timing assertion.
  for (int i = 0; i < 1000 && !fs::exists(opened); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(opened);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "https://example.com/a?b=1");
  fs::remove_all(dir);
}

TEST(GioLauncher, AsksTheFileManagerToShowTheItem) {
  auto launcher = shell::modules::system_launcher();
  const std::string uri = shell::modules::file_uri("/tmp/App_ abc.txt");
  // Nobody owns the name yet: the call fails, so callers can fall back.
  EXPECT_NE(launcher->show_item(uri), "");
  FakeFileManager fm;
  ASSERT_TRUE(fm.owned());
  EXPECT_EQ(launcher->show_item(uri), "");
  EXPECT_EQ(fm.shown(), std::vector<std::string>{"file:///tmp/App_%20abc.txt"});
}
