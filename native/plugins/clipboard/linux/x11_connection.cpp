#include "plugins/clipboard/linux/x11_connection.h"

#include <mutex>

#include "shell/linux/x11_errors.h"

namespace clipboard::x11 {

namespace {

// A lost server connection must not end the process from a helper thread.
void on_io_exit(Display*, void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }

}  // namespace

Display* open_display(const std::string& name, std::atomic<bool>* lost) {
  static std::once_flag once;
  std::call_once(once, [] { XInitThreads(); });
  Display* dpy = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (!dpy) return nullptr;
  XSetIOErrorExitHandler(dpy, on_io_exit, lost);
  shell::x11::watch(dpy);
  return dpy;
}

void close_display(Display* dpy) {
  if (!dpy) return;
  XCloseDisplay(dpy);
  shell::x11::unwatch(dpy);
}

bool Atoms::intern(Display* dpy) {
  std::vector<std::string> names = {"CLIPBOARD",    "TARGETS",          "TIMESTAMP",
                                    "INCR",         "ATOM_PAIR",        "MULTIPLE",
                                    "UTF8_STRING",  "STRING",           "TEXT",
                                    "text/plain;charset=utf-8",         "text/plain",
                                    "COMPOUND_TEXT", "text/rtf",        "application/rtf",
                                    "text/richtext", "text/html",       "image/png",
                                    "image/bmp",    "image/x-bmp",      "image/x-MS-bmp",
                                    "text/uri-list", "x-special/gnome-copied-files",
                                    "x-kde-passwordManagerHint",        "TERVOX_CLIPBOARD_TIME"};
  for (int k = 0; k < 8; ++k) names.push_back("TERVOX_CLIPBOARD_REPLY_" + std::to_string(k));
  std::vector<char*> raw;
  for (auto& n : names) raw.push_back(n.data());
  std::vector<Atom> out(names.size());
  if (!XInternAtoms(dpy, raw.data(), static_cast<int>(raw.size()), False, out.data())) return false;
  Atom* fields[] = {&clipboard, &targets, &timestamp, &incr, &atom_pair, &multiple, &utf8, &string,
                    &text, &text_plain_utf8, &text_plain, &compound_text, &rtf, &application_rtf,
                    &richtext, &html, &png, &bmp, &x_bmp, &x_ms_bmp, &uri_list, &gnome_files,
                    &password_hint, &time_probe};
  size_t i = 0;
  for (Atom* f : fields) *f = out[i++];
  for (int k = 0; k < 8; ++k) reply[k] = out[i++];
  return true;
}

std::vector<Atom> Atoms::wanted(ClipboardFormat f) const {
  switch (f) {
    case ClipboardFormat::Text: return {utf8, text_plain_utf8, string, text, text_plain};
    case ClipboardFormat::Rtf: return {rtf, application_rtf, richtext};
    case ClipboardFormat::Html: return {html};
    case ClipboardFormat::Png: return {png};
    case ClipboardFormat::Bitmap: return {bmp, x_bmp, x_ms_bmp};
    case ClipboardFormat::Files: return {uri_list, gnome_files};
  }
  return {};
}

bool take_property(Display* dpy, Window w, Atom prop, Property& out, bool remove) {
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, prop, 0, 0x1FFFFFFF, remove ? True : False, AnyPropertyType, &type, &format, &items, &after,
                         &data) != Success) {
    return false;
  }
  out.type = type;
  out.format = format;
  out.bytes.clear();
  out.atoms.clear();
  if (data) {
    if (format == 8) {
      out.bytes.assign(reinterpret_cast<const char*>(data), items);
    } else if (format == 16) {
      const auto* s = reinterpret_cast<const short*>(data);
      for (unsigned long i = 0; i < items; ++i) {
        out.bytes.push_back(static_cast<char>(s[i] & 0xFF));
        out.bytes.push_back(static_cast<char>((s[i] >> 8) & 0xFF));
      }
    } else if (format == 32) {
      const auto* l = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < items; ++i) {
        out.atoms.push_back(static_cast<Atom>(l[i]));
        for (int k = 0; k < 4; ++k) out.bytes.push_back(static_cast<char>((l[i] >> (8 * k)) & 0xFF));
      }
    }
    XFree(data);
  }
  return type != None;
}

}  // namespace clipboard::x11
