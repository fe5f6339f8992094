#include "plugins/clipboard/commands.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "plugins/clipboard/clipboard_plugin.h"
#include "plugins/clipboard/format_table.h"
#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/image.h"
#include "shell/core/app.h"
#include "shell/core/log.h"
#include "shell/core/utf8.h"

namespace clipboard {

using shell::Outcome;

namespace {

std::string with_code(const char* prefix, ClipboardError e) { return prefix + system_error_text(e.code); }

Outcome poisoned() { return Outcome::failure(kPoisonedLock); }

std::optional<Fetched> fetch_live(ClipboardState& state, ClipboardFormat format) {
  return state.clipboard->with([&](std::unique_ptr<ClipboardAccess>& a) { return a->read(format); });
}

std::string gone_text(std::uint64_t seq) {
  return "clipboard change " + std::to_string(seq) + " is no longer held";
}

// The snapshot of `change`, or null (with `error` set) when it was let go.
std::shared_ptr<const Snapshot> snapshot_of(ClipboardState& state, std::uint64_t seq, std::string& error) {
  auto snap = state.snapshots ? state.snapshots->find(seq) : nullptr;
  if (!snap) error = gone_text(seq);
  return snap;
}

// Whether a format the snapshot did not read may still be read live: only
// while no later change has come.
bool live_is_change(ClipboardState& state, std::uint64_t seq) {
  return state.snapshots && state.snapshots->newest() == seq;
}

// A read of one format of `change`: from its snapshot, or from the clipboard
// itself. nullopt: the lock is poisoned; `gone` set: the snapshot was let go.
std::optional<Fetched> fetch(ClipboardState& state, ClipboardFormat format, Change change, std::string& gone) {
  if (!change) return fetch_live(state, format);
  auto snap = snapshot_of(state, *change, gone);
  if (!snap) return Fetched{};
  auto it = snap->captured.find(format);
  if (it != snap->captured.end()) return it->second;
  if (snap->offers(format) && live_is_change(state, *change)) return fetch_live(state, format);
  return Fetched{{}, ClipboardError{ENODATA}};
}

// One format of `change` read whole, or the failure the page hears: a
// poisoned lock, a change let go, or the read's own error after `prefix`.
Result<std::string> read_format(ClipboardState& state, ClipboardFormat format, Change change, const char* prefix) {
  std::string gone;
  auto r = fetch(state, format, change, gone);
  if (!r) return Result<std::string>::failure(kPoisonedLock);
  if (!gone.empty()) return Result<std::string>::failure(std::move(gone));
  if (!r->ok()) return Result<std::string>::failure(with_code(prefix, *r->error));
  return {std::move(r->bytes), {}};
}

std::optional<ClipboardError> put(ClipboardState& state, const std::vector<Offer>& offers, bool& locked) {
  auto r = state.clipboard->with([&](std::unique_ptr<ClipboardAccess>& a) { return a->write(offers); });
  locked = r.has_value();
  return r ? *r : std::nullopt;
}

Outcome write_offers(ClipboardState& state, const std::vector<Offer>& offers, const char* error_prefix) {
  bool locked = false;
  auto err = put(state, offers, locked);
  if (!locked) return poisoned();
  if (err) return Outcome::failure(with_code(error_prefix, *err));
  return Outcome::success();
}

}  // namespace

bool image_offered(const Snapshot& s) { return s.offers(ClipboardFormat::Png) || s.offers(ClipboardFormat::Bitmap); }

Outcome has_format(ClipboardState& state, ClipboardKind kind, Change change) {
  if (change) {
    std::string gone;
    auto snap = snapshot_of(state, *change, gone);
    if (!snap) return Outcome::success(false);
    switch (kind) {
      case ClipboardKind::Text: return Outcome::success(snap->offers(ClipboardFormat::Text));
      case ClipboardKind::Rtf: return Outcome::success(snap->offers(ClipboardFormat::Rtf));
      case ClipboardKind::Html: return Outcome::success(snap->offers(ClipboardFormat::Html));
      case ClipboardKind::Image: return Outcome::success(image_offered(*snap));
      case ClipboardKind::Files: return Outcome::success(snap->offers(ClipboardFormat::Files));
    }
    return Outcome::success(false);
  }
  auto r = state.clipboard->with([&](std::unique_ptr<ClipboardAccess>& a) {
    switch (kind) {
      case ClipboardKind::Text: return a->has(ClipboardFormat::Text);
      case ClipboardKind::Rtf: return a->has(ClipboardFormat::Rtf);
      case ClipboardKind::Html: return a->has(ClipboardFormat::Html);
      case ClipboardKind::Image: return a->has(ClipboardFormat::Png) || a->has(ClipboardFormat::Bitmap);
      case ClipboardKind::Files: return a->has(ClipboardFormat::Files);
    }
    return false;
  });
  if (!r) return poisoned();
  return Outcome::success(*r);
}

Outcome is_marked(ClipboardState& state, const std::optional<std::string>& selection) {
  Source source = Source::Clipboard;
  if (selection && *selection == "primary") source = Source::Primary;
  else if (selection && *selection != "clipboard")
    return Outcome::failure("unknown selection \"" + *selection + "\": \"clipboard\" or \"primary\"");
  auto r = state.clipboard->with([&](std::unique_ptr<ClipboardAccess>& a) { return a->marked(source); });
  if (!r) return poisoned();
  return Outcome::success(*r);
}

Outcome read_text(ClipboardState& state, Change change) { return read_text(state, change, std::nullopt); }

namespace {

// Long texts are kept for the calls that name them, until their change is
// written (acknowledged) or newer ones take their room: the snapshots' own
// texts, converted. One too long to keep is made again when it is named.
void forget_long_texts(ClipboardState& state, const std::vector<std::uint64_t>& seqs) {
  std::lock_guard lock(state.long_texts->mutex);
  for (std::uint64_t seq : seqs) state.long_texts->texts.forget(seq);
}

// Change `seq`'s text when it was read whole (a later read of a change that
// is still held reads the same).
std::shared_ptr<const std::string> snapshot_text(ClipboardState& state, std::uint64_t seq) {
  auto snap = state.snapshots ? state.snapshots->find(seq) : nullptr;
  if (!snap) return nullptr;
  auto it = snap->captured.find(ClipboardFormat::Text);
  if (it == snap->captured.end() || !it->second.ok()) return nullptr;
  return std::make_shared<const std::string>(clipboard_text(it->second.bytes));
}

}  // namespace

Outcome read_text(ClipboardState& state, Change change, std::optional<std::uint64_t> start) {
  std::shared_ptr<const std::string> held = change && start ? snapshot_text(state, *change) : nullptr;
  if (!held) {
    auto r = read_format(state, ClipboardFormat::Text, change, "Get text error, code = ");
    if (!r.ok()) return Outcome::failure(std::move(r.error));
    // Read whole, the text is the page's again.
    if (change && state.snapshots) state.snapshots->unpin(*change);
    return Outcome::success(clipboard_text(*r.value));
  }
  const std::uint64_t length = shell::utf16_length(*held);
  if (length <= *start) return Outcome::success(*held);
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(std::hash<std::string_view>{}(*held)));
  shell::Json answer{{"start", std::string(shell::utf16_start(*held, *start))}, {"length", length}, {"digest", digest}};
  // The page now holds only the start: until a call names the whole, the
  // change must outlive the bounds.
  if (state.snapshots) state.snapshots->pin(*change);
  {
    std::lock_guard lock(state.long_texts->mutex);
    state.long_texts->texts.keep(*change, std::move(held));
  }
  return Outcome::success(std::move(answer));
}

std::shared_ptr<const std::string> held_change_text(ClipboardState& state, std::uint64_t seq) {
  std::shared_ptr<const std::string> text;
  {
    std::lock_guard lock(state.long_texts->mutex);
    text = state.long_texts->texts.find(seq);
  }
  if (!text) text = snapshot_text(state, seq);
  // The call that names the text carries it from here on, as the page's own
  // call used to: the bounds may let its change go again.
  if (text && state.snapshots) state.snapshots->unpin(seq);
  return text;
}

Outcome read_rtf(ClipboardState& state, Change change) {
  auto r = read_format(state, ClipboardFormat::Rtf, change, "Get buffer error, code = ");
  if (!r.ok()) return Outcome::failure(std::move(r.error));
  return Outcome::success(clipboard_rtf(*r.value));
}

Outcome read_html(ClipboardState& state, Change change) {
  auto r = read_format(state, ClipboardFormat::Html, change, "Get buffer error, code = ");
  if (!r.ok()) return Outcome::failure(std::move(r.error));
  auto text = html_to_utf8(*r.value);
  if (!text) return Outcome::failure("Get html error");
  auto html = html_from_clipboard(*text);
  if (!html) return Outcome::failure("Get html error");
  return Outcome::success(std::string(without_trailing_nuls(*html)));
}

Outcome read_files(ClipboardState& state, Change change) {
  auto r = read_format(state, ClipboardFormat::Files, change, "Get files error, code = ");
  if (!r.ok()) return Outcome::failure(std::move(r.error));
  FileList files = parse_uri_list(*r.value);
  if (files.refused > 0) {
    shell::log_warn("mor-clipboard", "file list: refused " + std::to_string(files.refused) +
                                         " entries that name no local file");
  }
  // A list of nothing but refused entries names no file we could hand on.
  if (files.paths.empty() && files.refused > 0) {
    return Outcome::failure("Get files error, code = " + system_error_text(EINVAL));
  }
  return Outcome::success(shell::Json(std::move(files.paths)));
}

Outcome read_change(ClipboardState& state, std::uint64_t seq, std::optional<std::uint64_t> start, bool plain) {
  std::string gone;
  auto snap = snapshot_of(state, seq, gone);
  if (!snap) return Outcome::failure(gone);
  const bool files = snap->offers(ClipboardFormat::Files);
  const bool image = image_offered(*snap);
  const bool html = snap->offers(ClipboardFormat::Html);
  const bool rtf = snap->offers(ClipboardFormat::Rtf);
  const bool text = snap->offers(ClipboardFormat::Text);
  shell::Json answer{{"kinds", {{"files", files}, {"image", image}, {"html", html}, {"rtf", rtf}, {"text", text}}}};
  shell::Json failed = shell::Json::object();
  auto put = [&](const char* form, Outcome read) {
    if (read.ok) answer[form] = std::move(read.value);
    else failed[form] = std::move(read.error);
  };
  const Change change = seq;
  if (files) {
    put("files", read_files(state, change));
  } else if (text) {
    put("text", read_text(state, change, start));
    if (!plain && html) put("html", read_html(state, change));
    else if (!plain && rtf) put("rtf", read_rtf(state, change));
  }
  if (!failed.empty()) answer["failed"] = std::move(failed);
  return Outcome::success(std::move(answer));
}

namespace {

Outcome image_answer(std::uint32_t width, std::uint32_t height, const std::string& file) {
  return Outcome::success(shell::Json{{"width", width}, {"height", height}, {"image", file}});
}

std::string without_trailing_slashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return std::filesystem::path(folder).lexically_normal().string();
}

// The clipboard holds again the very bytes an image write of a file of
// `folder` put: that file is the picture.
std::optional<std::string> written_back(ClipboardState& state, const std::string& folder, std::string_view png,
                                        std::uint32_t& width, std::uint32_t& height) {
  std::optional<ClipboardState::WrittenImage> written;
  {
    std::lock_guard lock(state.written_image->mutex);
    written = state.written_image->image;
  }
  if (!written || written->png_size != png.size()) return std::nullopt;
  const std::filesystem::path file(written->file);
  if (without_trailing_slashes(file.parent_path().string()) != without_trailing_slashes(folder)) return std::nullopt;
  if (png_content_hash(png) != written->png_hash) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  width = written->width;
  height = written->height;
  return join_path(folder, file.filename().string());
}

// A file an earlier naming rule gave this very picture, which an older row
// names: the picture is found again there instead of saved a second time.
std::optional<std::string> saved_before(const std::string& folder, const Image& image, std::string_view png,
                                        std::uint64_t name) {
  const std::uint64_t earlier[] = {png_content_hash(png), image.depth == 8 ? name : rgba8_content_hash(image)};
  for (std::uint64_t old : earlier) {
    if (old == name) continue;
    const std::string file = join_path(folder, image_file_name(old));
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    auto saved = decode_image_file(file);
    if (saved.ok() && same_picture(*saved.value, image)) return file;
  }
  return std::nullopt;
}

}  // namespace

Outcome read_image(ClipboardState& state, const std::string& path, Change change) {
  if (auto e = create_folder_all(path)) return Outcome::failure(*e);

  struct Source {
    Fetched data;
    bool png = false;
    bool found = false;
  };
  auto live = [&]() {
    return state.clipboard->with([&](std::unique_ptr<ClipboardAccess>& a) {
      Source s;
      if (a->has(ClipboardFormat::Png)) {
        s = {a->read(ClipboardFormat::Png), true, true};
      } else if (a->has(ClipboardFormat::Bitmap)) {
        s = {a->read(ClipboardFormat::Bitmap), false, true};
      }
      return s;
    });
  };
  std::optional<Source> src;
  if (!change) {
    src = live();
  } else {
    std::string gone;
    auto snap = snapshot_of(state, *change, gone);
    if (!snap) return Outcome::failure(gone);
    auto png = snap->captured.find(ClipboardFormat::Png);
    auto bmp = snap->captured.find(ClipboardFormat::Bitmap);
    if (png != snap->captured.end()) {
      src = Source{png->second, true, true};
    } else if (bmp != snap->captured.end()) {
      src = Source{bmp->second, false, true};
    } else if (image_offered(*snap) && live_is_change(state, *change)) {
      src = live();
    } else {
      src = Source{};
    }
  }
  if (!src) return poisoned();
  // Everything below runs without the lock.
  if (!src->found) return Outcome::failure("No image data in clipboard");
  if (!src->data.ok()) {
    return Outcome::failure(
        with_code(src->png ? "Get buffer error, code = " : "Get image error, code = ", *src->data.error));
  }
  if (src->png) {
    std::uint32_t width = 0, height = 0;
    if (auto file = written_back(state, path, src->data.bytes, width, height); file && is_valid_utf8(*file))
      return image_answer(width, height, *file);
  }
  Result<Image> decoded = src->png ? decode_by_signature(src->data.bytes) : decode_bmp(src->data.bytes);
  src->data.bytes = std::string();
  if (!decoded.ok()) return Outcome::failure(decoded.error);
  const Image& image = *decoded.value;

  // Named after the pixels, not the PNG bytes: one encoding. The hash reads
  // the pixels while the encoder compresses them.
  std::uint64_t name = 0;
  std::optional<std::string> encoding_failed;
  std::string png;
  {
    std::jthread naming([&image, &name] { name = content_hash(image); });
    png.reserve(image.pixels.size() / 2 + 1024);
    encoding_failed = encode_png(image, png);
  }
  const std::string file = join_path(path, image_file_name(name));
  if (!is_valid_utf8(file)) return Outcome::failure("read_image execution error");
  if (encoding_failed) return Outcome::failure(*encoding_failed);
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (auto old = saved_before(path, image, png, name); old && is_valid_utf8(*old))
      return image_answer(image.width, image.height, *old);
  }
  if (auto e = write_file_atomic(file, png)) return Outcome::failure(*e);
  return image_answer(image.width, image.height, file);
}

Outcome write_text(ClipboardState& state, const std::string& value) {
  return write_offers(state, {{ClipboardFormat::Text, value}}, "set text error, code = ");
}

Outcome write_rtf(ClipboardState& state, const std::string& text, const std::string& rtf) {
  std::vector<Offer> offers;
  if (!rtf.empty()) offers.push_back({ClipboardFormat::Rtf, rtf});
  offers.push_back({ClipboardFormat::Text, text});
  return write_offers(state, offers, "Open clipboard error, code = ");
}

Outcome write_html(ClipboardState& state, const std::string& text, const std::string& html) {
  std::vector<Offer> offers{{ClipboardFormat::Text, text}};
  if (!html.empty()) offers.push_back({ClipboardFormat::Html, html});
  return write_offers(state, offers, "Open clipboard error, code = ");
}

Outcome write_files(ClipboardState& state, const std::vector<std::string>& value) {
  if (state.clipboard->take_poison()) return poisoned();
  // An empty list would leave readers a clipboard that claims files and
  // holds none; refuse it and keep what is there.
  if (value.empty()) return Outcome::failure("set files error, code = " + system_error_text(EINVAL));
  return write_offers(state, {{ClipboardFormat::Files, uri_list_from_paths(value)}},
                      "Open clipboard error, code = ");
}

Outcome write_image(ClipboardState& state, const std::string& value) {
  Result<Image> decoded = decode_image_file(value);
  if (!decoded.ok()) return Outcome::failure(decoded.error);
  // Both encodings happen before the lock, so a slow image holds up nobody.
  Image rgba = to_rgba8(*decoded.value);
  decoded.value.reset();
  std::string png;
  if (auto e = encode_png(rgba, png)) return Outcome::failure(*e);
  std::string bmp = encode_bmp(rgba);
  // Told before the write: the listener may read the change before it answers.
  ClipboardState::WrittenImage written{png_content_hash(png), png.size(), value, rgba.width, rgba.height};
  std::optional<ClipboardState::WrittenImage> before;
  {
    std::lock_guard lock(state.written_image->mutex);
    before = std::exchange(state.written_image->image, std::move(written));
  }
  Outcome put = write_offers(state, {{ClipboardFormat::Png, std::move(png)}, {ClipboardFormat::Bitmap, std::move(bmp)}},
                             "Open clipboard error, code = ");
  if (!put.ok) {
    std::lock_guard lock(state.written_image->mutex);
    state.written_image->image = std::move(before);
  }
  return put;
}

namespace {

struct ListenerStart {
  std::unique_ptr<ClipboardWatcher> watcher;
  shell::App* app;
  std::shared_ptr<SnapshotQueue> snapshots;
};

void* clipboard_listener_thread(void* arg) {
  std::unique_ptr<ListenerStart> start(static_cast<ListenerStart*>(arg));
  shell::App* app = start->app;
  std::shared_ptr<SnapshotQueue> queue = start->snapshots;
  shell::log_info("mor_clipboard::listener", "watching the clipboard");
  auto failure = start->watcher->run([app, queue](Snapshot&& snapshot) {
    const double noticed = snapshot.notified_ms;
    std::optional<std::string> text = announced_text(snapshot);
    const std::uint64_t seq = queue->push(std::move(snapshot));
    try {
      shell::Json payload = change_payload(seq, noticed);
      if (text) payload["text"] = std::move(*text);
      if (queue->memory_only()) payload["memoryOnly"] = true;
      app->emit(CLIPBOARD_UPDATE_EVENT, payload);
    } catch (...) {
      // A failed announcement is not worth ending the listener for: the
      // change stays held for the page to take up.
    }
  });
  if (failure) std::fprintf(stderr, "clipboard listener stopped: %s\n", failure->c_str());
  return nullptr;
}

}  // namespace

Outcome start_listen(shell::App& app, ClipboardState& state) {
  auto start = std::make_unique<ListenerStart>(ListenerStart{state.watchers(), &app, state.snapshots});
  WatcherStop stop = start->watcher->stop_handle();
  auto r = state.listener_stop->with([&](std::optional<WatcherStop>& slot) {
    if (slot) return;  // one listener at a time; the new watcher is dropped unstarted
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    ListenerStart* raw = start.release();
    int rc = pthread_create(&thread, &attr, clipboard_listener_thread, raw);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
      delete raw;
      std::fprintf(stderr, "clipboard listener not started: %s\n", std::strerror(rc));
      return;
    }
    slot.emplace(std::move(stop));
  });
  if (!r) return poisoned();
  return Outcome::success();
}

std::optional<std::string> announced_text(const Snapshot& snapshot) {
  for (ClipboardFormat f : snapshot.offered)
    if (!format_entry(f).text) return std::nullopt;
  auto it = snapshot.captured.find(ClipboardFormat::Text);
  if (it == snapshot.captured.end() || !it->second.ok() || it->second.bytes.size() > kAnnouncedTextBytes)
    return std::nullopt;
  return clipboard_text(it->second.bytes);
}

shell::Json change_payload(std::uint64_t seq, double noticed_ms) { return {{"seq", seq}, {"time", noticed_ms}}; }

Outcome stop_listen(ClipboardState& state) {
  auto r = state.listener_stop->with([](std::optional<WatcherStop>& slot) {
    if (!slot) return;
    slot->stop();
    slot.reset();
  });
  if (!r) return poisoned();
  return Outcome::success();
}

Outcome held_changes(ClipboardState& state) {
  shell::Json changes = shell::Json::array();
  std::uint64_t dropped = 0;
  bool memory_only = false;
  if (state.snapshots) {
    for (const HeldChange& h : state.snapshots->waiting()) {
      shell::Json change{{"seq", h.seq}, {"time", h.time_ms}};
      // The same text the change event announced, for a page that missed the event.
      if (auto snap = state.snapshots->find(h.seq))
        if (auto text = announced_text(*snap)) change["text"] = std::move(*text);
      // An earlier run's change, which may be a row already.
      if (state.snapshots->restored(h.seq)) change["restored"] = true;
      changes.push_back(std::move(change));
    }
    dropped = state.snapshots->dropped();
    memory_only = state.snapshots->memory_only();
  }
  return Outcome::success(
      shell::Json{{"changes", std::move(changes)}, {"dropped", dropped}, {"memoryOnly", memory_only}});
}

Outcome ack_change(ClipboardState& state, std::uint64_t seq) {
  if (state.snapshots) state.snapshots->ack(seq);
  forget_long_texts(state, {seq});
  return Outcome::success();
}

Outcome ack_changes(ClipboardState& state, const std::vector<std::uint64_t>& seqs) {
  if (state.snapshots) state.snapshots->ack_all(seqs);
  forget_long_texts(state, seqs);
  return Outcome::success();
}

std::shared_ptr<ClipboardState> new_clipboard_state(std::unique_ptr<ClipboardAccess> access) {
  auto state = std::make_shared<ClipboardState>();
  state->watchers = access->watcher_factory();
  state->clipboard = std::make_shared<PoisonableLock<std::unique_ptr<ClipboardAccess>>>(std::move(access));
  state->listener_stop = std::make_shared<PoisonableLock<std::optional<WatcherStop>>>(std::nullopt);
  state->snapshots = std::make_shared<SnapshotQueue>();
  return state;
}

}  // namespace clipboard
