#include "shell/gtk/test_control.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

#include "shell/core/call_marks.h"
#include "shell/core/json.h"
#include "shell/core/log.h"
#include "shell/gtk/gtk_app.h"

namespace shell::gtk {

namespace {

// The time marks of calls and events, oldest first, until the bench takes
// them: noted from its first "marks" request on, so a test that never asks
// pays nothing. Names are cut short and the oldest dropped past kKept, so
// what is kept stays small beside the memory the bench measures.
struct Note {
  CallMark mark;
  char window[24];
  char name[56];
  std::uint64_t call;
  double at;
};

struct Marks {
  static constexpr std::size_t kKept = 50000;
  std::mutex mutex;
  std::deque<Note> kept;
};
Marks& marks() {
  static Marks m;
  return m;
}

const char* mark_name(CallMark m) {
  switch (m) {
    case CallMark::Arrived: return "arrived";
    case CallMark::Received: return "received";
    case CallMark::Started: return "started";
    case CallMark::Answered: return "answered";
    case CallMark::Sent: return "sent";
    case CallMark::Emitted: return "emitted";
    case CallMark::Noticed: return "noticed";
    case CallMark::Requested: return "requested";
    case CallMark::Handed: return "handed";
    case CallMark::Step: return "step";
  }
  return "?";
}

template <std::size_t N>
void copy_cut(char (&to)[N], std::string_view from) {
  const std::size_t n = std::min(from.size(), N - 1);
  from.copy(to, n);
  to[n] = 0;
}

void note_mark(CallMark mark, std::string_view window, std::string_view name, std::uint64_t call) {
  using namespace std::chrono;
  Note note;
  // Wall clock, as the pages' performance.timeOrigin + now().
  note.at = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
  note.mark = mark;
  note.call = call;
  copy_cut(note.window, window);
  copy_cut(note.name, name);
  auto& m = marks();
  std::lock_guard lock(m.mutex);
  m.kept.push_back(note);
  if (m.kept.size() > Marks::kKept) m.kept.pop_front();
}

Json take_marks() {
  note_marks_now();
  std::deque<Note> taken;
  {
    auto& m = marks();
    std::lock_guard lock(m.mutex);
    taken.swap(m.kept);
  }
  Json out = Json::array();
  for (const auto& n : taken)
    out.push_back({{"mark", mark_name(n.mark)}, {"window", n.window}, {"name", n.name}, {"call", n.call}, {"at", n.at}});
  return out;
}

}  // namespace

void note_marks_now() { set_call_mark_hook(note_mark); }

namespace {

struct Connection {
  GtkShellApp* app;
  GSocketConnection* conn;
  GDataInputStream* in;
};

void write_line(Connection* c, const std::string& line) {
  std::string out = line + "\n";
  GOutputStream* os = g_io_stream_get_output_stream(G_IO_STREAM(c->conn));
  g_output_stream_write_all(os, out.data(), out.size(), nullptr, nullptr, nullptr);
}

void read_next(Connection* c);

void close_connection(Connection* c) {
  g_io_stream_close(G_IO_STREAM(c->conn), nullptr, nullptr);
  g_object_unref(c->in);
  g_object_unref(c->conn);
  delete c;
}

void handle(Connection* c, const std::string& line) {
  Json req = Json::parse(line, nullptr, false);
  std::string op = req.is_object() ? req.value("op", "") : "";
  if (op == "windows") {
    write_line(c, Json{{"ok", true}, {"value", Json::parse(describe_windows(*c->app))}}.dump());
    read_next(c);
  } else if (op == "call") {
    call_page_function(*c->app, req.value("label", ""), req.value("body", ""),
                       [c](bool ok, const std::string& text) {
                         Json r = ok ? Json{{"ok", true}, {"value", Json::parse(text, nullptr, false)}}
                                     : Json{{"ok", false}, {"error", text}};
                         write_line(c, r.dump(-1, ' ', false, Json::error_handler_t::replace));
                         read_next(c);
                       });
  } else if (op == "marks") {
    write_line(c, Json{{"ok", true}, {"value", take_marks()}}.dump(-1, ' ', false, Json::error_handler_t::replace));
    read_next(c);
  } else if (op == "exit") {
    write_line(c, R"({"ok":true})");
    request_exit(*c->app, req.value("code", 0));
    read_next(c);
  } else {
    write_line(c, R"({"ok":false,"error":"unknown op"})");
    read_next(c);
  }
}

void read_next(Connection* c) {
  g_data_input_stream_read_line_async(
      c->in, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer p) {
        auto* c = static_cast<Connection*>(p);
        gsize len = 0;
        char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(src), res, &len, nullptr);
        if (!line) {
          close_connection(c);
          return;
        }
        std::string s(line, len);
        g_free(line);
        handle(c, s);
      },
      c);
}

gboolean on_incoming(GSocketService*, GSocketConnection* conn, GObject*, gpointer app) {
  auto* c = new Connection{static_cast<GtkShellApp*>(app), G_SOCKET_CONNECTION(g_object_ref(conn)), nullptr};
  c->in = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(conn)));
  read_next(c);
  return TRUE;
}

}  // namespace

void start_test_control(GtkShellApp& app, const std::string& socket_path) {
  unlink(socket_path.c_str());
  GSocketService* service = g_socket_service_new();
  GSocketAddress* addr = g_unix_socket_address_new(socket_path.c_str());
  GError* err = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), addr, G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &err)) {
    log_error("shell::test", std::string("test control socket: ") + (err ? err->message : "?"));
    g_clear_error(&err);
  }
  g_object_unref(addr);
  g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), &app);
  g_socket_service_start(service);
}

}  // namespace shell::gtk
