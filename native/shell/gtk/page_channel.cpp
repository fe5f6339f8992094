#include "shell/gtk/page_channel.h"
#include "shell/gtk/call_check.h"
#include "shell/gtk/shell_app.h"

#include <jsc/jsc.h>

#include <atomic>
#include <memory>
#include <string>

#include "shell/core/held_texts.h"
#include "shell/core/json_text.h"
#include "shell/core/utf8.h"
#include "shell/core/call_marks.h"

namespace shell::gtk {

// ---------------------------------------------------------------- replies

namespace {

// The bridge sends the whole text again when it hears this.
constexpr const char* kHeldTextGone = "held text gone";

// Every answer travels as the text of the reply's message, never as an engine
// value: a value made in a context other than the engine's own current one
// (kept from the call, or one of ours) corrupts the engine's heap once a
// task outlives that context. The bridge reads the JSON text either way.
// The text is written where the answer was made, a worker for most
// commands: written on the main thread, a long answer (an AI answer, a
// large copied text) would hold up every window while it is escaped.
struct AnswerText {
  std::string body;  // without its closing brace, so that "held" and "units" can follow
  std::size_t units = 0;  // the body's length in UTF-16 units, as the page measures it
  std::shared_ptr<const std::string> long_text;  // worth holding for the page
};

AnswerText write_answer(bool ok, const Json& value, const std::string& error) {
  AnswerText a;
  // Written around the value rather than built as one object, which would copy it.
  if (ok) {
    a.body = "{\"ok\":true,\"value\":";
    append_json_text(a.body, value);
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      // A text the page got repaired (bad bytes as U+FFFD) is not the one it would name.
      if (text.size() >= HeldTexts::kMinLength && text.size() <= HeldTexts::kMaxBytes && is_valid_utf8(text))
        a.long_text = std::make_shared<const std::string>(text);
    }
  } else {
    a.body = "{\"ok\":false,\"error\":";
    append_json_text(a.body, error);
  }
  a.units = utf16_length(a.body);
  a.body.reserve(a.body.size() + 64);
  return a;
}

// `held`: the number under which a long text answer is kept, 0 for none.
// The answer ends with its own length: the bridge takes only an answer that
// arrived whole.
void send_answer(WebKitScriptMessageReply* r, AnswerText& a, std::uint64_t held = 0) {
  const std::string held_member = held ? ",\"held\":" + std::to_string(held) : "";
  a.body += held_member;
  a.body += ",\"units\":" + std::to_string(a.units + held_member.size()) + '}';
  webkit_script_message_reply_return_error_message(r, a.body.c_str());
}

void send_error(WebKitScriptMessageReply* r, const std::string& error) {
  auto a = write_answer(false, nullptr, error);
  send_answer(r, a);
}

class PageReply final : public Reply {
 public:
  PageReply(GtkShellApp& app, std::weak_ptr<GtkShellWindow> window, std::uint64_t page,
            WebKitScriptMessageReply* reply, std::uint64_t call)
      : app_(app), window_(std::move(window)), page_(page), reply_(reply), call_(call) {}
  ~PageReply() override {
    // Never answered (should not happen): answer so the page's promise settles.
    if (reply_) answer_on_main(reply_, write_answer(false, nullptr, "call dropped without an answer"));
  }

 protected:
  void deliver(bool ok, const Json& value, const std::string& error) override {
    auto* r = reply_;
    reply_ = nullptr;
    answer_on_main(r, write_answer(ok, value, error));
  }

 private:
  // Takes over the reference on `r`, which is let go on the main thread. An
  // answer for a document that is gone (reloaded, or its page process died)
  // is dropped there, never handed to the engine.
  void answer_on_main(WebKitScriptMessageReply* r, AnswerText answer) {
    auto send = [window = window_, page = page_, r, a = std::move(answer), call = call_]() mutable {
      auto w = window.lock();
      if (w && w->page_alive(page)) {
        std::uint64_t held = a.long_text ? w->held_texts.hold(page, std::move(a.long_text)) : 0;
        send_answer(r, a, held);
        mark_call(CallMark::Sent, w->label(), "", call);
      }
      webkit_script_message_reply_unref(r);
    };
    if (app_.on_main_thread())
      send();
    else
      app_.run_on_main(std::move(send));
  }

  GtkShellApp& app_;
  std::weak_ptr<GtkShellWindow> window_;
  std::uint64_t page_;
  WebKitScriptMessageReply* reply_;
  std::uint64_t call_;
};

}  // namespace

namespace {

// The longest piece of a call's text posted at once, in UTF-16 units. The
// engine hands a posted text over on the main thread, some 15 ms a MiB: a
// 40 MB call posted whole kept the panel's calls waiting 500-740 ms, in
// pieces of this length 94-189 ms (load 4-13 on 8 cores).
constexpr std::size_t kCallPieceLength = std::size_t{1} << 20;

// The names of the events between the page's bridge and its half in the bridge's world.
Json channel_events() {
  return {{"helloEvent", "tervox-bridge-hello"},
          {"portEvent", "tervox-bridge-port"},
          {"takenEvent", "tervox-bridge-taken"},
          {"callEvent", "tervox-call"},
          {"answerEvent", "tervox-answer"}};
}

}  // namespace

std::string bridge_script(const std::string& label, bool transparent, const Json& page_values) {
  Json config = channel_events();
  config.update({{"values", page_values.is_object() ? page_values : Json::object()},
                 {"label", label},
                 {"transparent", transparent},
                 {"heldMin", HeldTexts::kMinLength},
                 {"heldCount", HeldTexts::kMaxCount},
                 {"heldGone", kHeldTextGone},
                 {"maxText", kMaxCallText}});
  // The argument check is made here, where its limit is; the bridge is handed it.
  return "(function(){" + call_check_script() + "\n(" + bridge_source() + ")(" + config.dump() +
         ",unsendable);})();";
}

std::string bridge_world_script(const std::string& key) {
  Json config = channel_events();
  config.update({{"key", key}, {"handler", kHandlerName}, {"maxText", kMaxCallText},
                 {"maxMembers", kMaxMessageMembers}, {"pieceLength", kCallPieceLength}});
  return "(" + std::string(bridge_world_source()) + ")(" + config.dump() + ");";
}

namespace {

// Calls served in one turn of the main loop before it sees to the rest of
// its work: the next pages' calls coming in, answers, drawing.
constexpr int kCallsPerTurn = 32;

}  // namespace

void GtkShellApp::queue_call(const std::string& window, PageCall call) {
  calls_.add(window, std::move(call));
  ask_to_serve();
  look_at_heaps_later();
}

void GtkShellApp::release_calls(const std::string& window) {
  calls_.release(window);
  ask_to_serve();
}

void GtkShellApp::ask_to_serve() {
  // At the priority the engine delivers calls at, so that each turn of the
  // loop takes in the calls that came and serves some: below it, serving
  // waited over half a second for a flood's deliveries and the drawing.
  if (calls_.ready() && !serving_) serving_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, serve_calls, this, nullptr);
}

gboolean GtkShellApp::serve_calls(gpointer self) {
  auto* app = static_cast<GtkShellApp*>(self);
  for (int i = 0; i < kCallsPerTurn; ++i) {
    auto call = app->calls_.next();
    if (!call) break;
    if (auto w = call->window.lock()) w->serve_call(std::move(*call));
  }
  if (app->calls_.ready()) return G_SOURCE_CONTINUE;
  app->serving_ = 0;
  return G_SOURCE_REMOVE;
}

namespace {

// Member `i` of a posted list, or null.
JSCValue* member(JSCValue* list, unsigned i) {
  if (!jsc_value_is_array(list)) return nullptr;
  return jsc_value_object_get_property_at_index(list, i);
}

// The length of a string value in UTF-16 units and whether it holds a lone
// surrogate, read by the engine itself without copying the text out; one
// longer than `most` is not looked into.
PostedLength measure(JSCValue* text, double most) {
  JSCContext* context = jsc_value_get_context(text);
  JSCValue* measure = jsc_context_evaluate(
      context, "(function(s,most){return [s.length, s.length <= most && s.isWellFormed()];})", -1);
  PostedLength posted;
  if (measure && jsc_value_is_function(measure)) {
    JSCValue* m = jsc_value_function_call(measure, JSC_TYPE_VALUE, text, G_TYPE_DOUBLE, most, G_TYPE_NONE);
    JSCValue* units = m ? member(m, 0) : nullptr;
    JSCValue* well_formed = m ? member(m, 1) : nullptr;
    if (units && jsc_value_is_number(units) && well_formed && jsc_value_is_boolean(well_formed)) {
      posted.units = jsc_value_to_double(units);
      posted.well_formed = jsc_value_to_boolean(well_formed);
    }
    for (JSCValue* v : {m, units, well_formed})
      if (v) g_object_unref(v);
  }
  if (measure) g_object_unref(measure);
  jsc_context_clear_exception(context);
  return posted;
}

}  // namespace

gboolean GtkShellWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  static std::atomic<std::uint64_t> calls{0};
  const std::uint64_t number = ++calls;
  mark_call(CallMark::Arrived, me->def_.label, "", number);
  // Only the text is taken now; the call waits for its window's turn. Served
  // here, the studio's 20,000 calls held the delivery of the panel's calls
  // for a copy 1-1.3 s (load 50 on 8 cores); queued, 80-120 ms.
  // Each call arrives as [key, JSON text] from the bridge's world, which has
  // measured the text already; measured again here without reading it.
  // A long text comes in pieces, [key, piece, true] each but the last.
  JSCValue* key = member(value, 0);
  JSCValue* text = member(value, 1);
  JSCValue* more = member(value, 2);
  const bool piece = more && jsc_value_is_boolean(more) && jsc_value_to_boolean(more);
  auto let_go = [&] {
    if (key) g_object_unref(key);
    if (text) g_object_unref(text);
    if (more) g_object_unref(more);
  };
  CallPieces& pieces = me->pieces_;
  if (pieces.page != me->page()) {
    pieces.clear();
    pieces.page = me->page();
  }
  PostedLength posted;
  std::string refusal;
  if (!key || !jsc_value_is_string(key) ||
      measure(key, kMaxCallText).units != static_cast<double>(me->key_.size())) {
    // Frames other than the top-level page never see the key.
    refusal = "call refused: not from the application's own page";
  } else if (CallText k(jsc_value_to_string(key)); k.view() != me->key_) {
    refusal = "call refused: not from the application's own page";
  } else if (!text || !jsc_value_is_string(text)) {
    refusal = "malformed call";
  } else {
    posted = measure(text, kMaxCallText);
    refusal = pieces.admit(posted);
  }
  CallText part;
  if (refusal.empty()) {
    part = CallText(jsc_value_to_string(text));
    refusal = CallPieces::check(part.view(), posted.units);
  }
  let_go();
  if (!refusal.empty()) {
    pieces.clear();
    send_error(reply, refusal);
    return TRUE;
  }
  if (piece) {
    pieces.add(part.view(), posted.units);
    auto taken = write_answer(true, nullptr, "");
    send_answer(reply, taken);
    return TRUE;
  }
  PageCall call(me->app_.window_handle(me), me->page(), reply, number);
  if (pieces.waiting()) {
    pieces.add(part.view(), posted.units);
    call.text = CallText(pieces.take());
  } else {
    call.text = std::move(part);
  }
  me->app_.queue_call(me->def_.label, std::move(call));
  return TRUE;
}

namespace {

// Calls this long are read on a worker: read on the main thread, a 40 MB
// call held every window 150 ms, a list of 200,000 short texts 47 ms (load
// 7-12 on 8 cores). A shorter call takes a few milliseconds at most, about
// what the trip to a worker and back would cost.
constexpr std::size_t kReadAwayFrom = std::size_t{256} << 10;

const JsonBounds kMessageBounds{kMaxMessageMembers, kMaxMessageDepth};

}  // namespace

void GtkShellWindow::serve_call(PageCall call) {
  // Queued before its page ended: dropped unanswered, as its answer would be.
  if (!page_alive(call.page)) return;
  if (!call.text) {
    send_error(call.reply, "malformed call");
    return;
  }
  if (call.text.view().size() < kReadAwayFrom) {
    // Bounded while it is read: forty million members held the main thread 20 s.
    std::string over;
    auto parsed = parse_json_text(call.text.view(), kMessageBounds, over);
    run_call(std::move(call), std::move(parsed), over);
    return;
  }
  // This window's later calls wait until this one has run, so they keep
  // their order; if it cannot be read, its refusal is answered and they run.
  app_.hold_calls(def_.label);
  auto waiting = std::make_shared<PageCall>(std::move(call));
  app_.pool().spawn([app = &app_, label = def_.label, waiting]() mutable {
    auto over = std::make_shared<std::string>();
    auto parsed = std::make_shared<std::optional<Json>>(parse_json_text(waiting->text.view(), kMessageBounds, *over));
    waiting->text = CallText();
    // The call (and its reply) is let go on the main thread only.
    app->run_on_main([app, label, call = std::move(waiting), parsed, over] {
      if (auto w = call->window.lock()) w->run_call(std::move(*call), std::move(*parsed), *over);
      app->release_calls(label);
    });
  });
}

void GtkShellWindow::run_call(PageCall call, std::optional<Json> parsed, const std::string& over) {
  if (!page_alive(call.page)) return;
  WebKitScriptMessageReply* reply = call.reply;
  auto answer_now = [&](const std::string& error) { send_error(reply, error); };
  if (!parsed) {
    answer_now(over.empty() ? "malformed call: its text is not JSON" : "call refused: " + over);
    return;
  }
  Json msg = std::move(*parsed);
  if (!msg.is_object() || !msg.contains("cmd") || !msg["cmd"].is_string()) {
    answer_now("malformed call");
    return;
  }
  const char* uri = webkit_web_view_get_uri(webview());
  CallOrigin origin{is_app_page(uri), uri ? uri : "", call.number, call.page};
  Json args = msg.contains("args") ? std::move(msg["args"]) : Json::object();
  const std::uint64_t page = call.page;
  auto find = [this, page](const Json& name) {
    if (name.is_number_unsigned()) return held_texts.find(page, name.get<std::uint64_t>());
    return app_.provided_text(name[0].get<std::string>(), name[1].get<std::uint64_t>());
  };
  if (msg.contains("held") && !restore_held_texts(args, msg["held"], find)) {
    answer_now(kHeldTextGone);
    return;
  }
  const std::uint64_t number = call.number;
  auto page_reply = std::make_shared<PageReply>(app_, std::move(call.window), page, call.take_reply(), number);
  app_.dispatcher().dispatch(msg["cmd"].get<std::string>(), std::move(args), def_.label, def_.label,
                             std::move(origin), page_reply);
}

}  // namespace shell::gtk
