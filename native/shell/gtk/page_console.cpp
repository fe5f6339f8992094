#include "shell/gtk/page_console.h"

#include <cstdio>

namespace shell::gtk {

// web/platform/pageConsole.js, embedded at build time.
const char* page_console_source();

namespace {

constexpr const char* kConsoleHandler = "tervoxConsole";

void on_console_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer label) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* line = jsc_value_to_string(value);
  std::printf("CONSOLE %s %s\n", static_cast<const char*>(label), line);
  std::fflush(stdout);
  g_free(line);
}

}  // namespace

void forward_console_to_stdout(WebKitUserContentManager* ucm, const std::string& label) {
  WebKitUserScript* script = webkit_user_script_new(page_console_source(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(ucm, kConsoleHandler);
  g_signal_connect_data(ucm, (std::string("script-message-received::") + kConsoleHandler).c_str(),
                        G_CALLBACK(on_console_message), g_strdup(label.c_str()),
                        [](gpointer data, GClosure*) { g_free(data); }, G_CONNECT_DEFAULT);
}

}  // namespace shell::gtk
