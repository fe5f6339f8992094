#include "shell/gtk/asset_files.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <list>
#include <memory>
#include <string>

#include "shell/core/image_limits.h"
#include "shell/core/log.h"

namespace shell::gtk {

namespace {

constexpr int kMaxPreviewEdge = 4096;

void finish_with_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const std::string& message) {
  GError* err = g_error_new_literal(G_IO_ERROR, code, message.c_str());
  webkit_uri_scheme_request_finish_error(request, err);
  g_error_free(err);
}

void serve_whole_file(WebKitURISchemeRequest* request, const char* path) {
  GFile* file = g_file_new_for_path(path);
  GError* err = nullptr;
  GFileInputStream* in = g_file_read(file, nullptr, &err);
  if (!in) {
    finish_with_error(request, G_IO_ERROR_NOT_FOUND, err ? err->message : "cannot open file");
    g_clear_error(&err);
    g_object_unref(file);
    return;
  }
  GFileInfo* info = g_file_input_stream_query_info(in, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr);
  gint64 size = info ? g_file_info_get_size(info) : -1;
  g_autofree char* type = g_content_type_guess(path, nullptr, 0, nullptr);
  g_autofree char* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(in), size, mime ? mime : "application/octet-stream");
  if (info) g_object_unref(info);
  g_object_unref(in);
  g_object_unref(file);
}

void finish_with_png(WebKitURISchemeRequest* request, GBytes* png) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(png);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(png)), "image/png");
  g_object_unref(stream);
}

// Scaled pictures of the last few files asked for: the list re-creates its
// cards while it scrolls, and each scaling decodes the whole file.
class PreviewCache {
 public:
  GBytes* find(const std::string& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first != key) continue;
      entries_.splice(entries_.begin(), entries_, it);
      return g_bytes_ref(it->second);
    }
    return nullptr;
  }
  void put(const std::string& key, GBytes* png) {
    entries_.emplace_front(key, g_bytes_ref(png));
    while (entries_.size() > kEntries) {
      g_bytes_unref(entries_.back().second);
      entries_.pop_back();
    }
  }

 private:
  static constexpr size_t kEntries = 64;
  std::list<std::pair<std::string, GBytes*>> entries_;
};

PreviewCache& preview_cache() {
  static PreviewCache cache;  // touched on the main thread only
  return cache;
}

struct PreviewJob {
  std::string path;
  std::string key;
  int edge;
};

void scale_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<PreviewJob*>(data);
  GError* err = nullptr;
  GdkPixbuf* scaled = gdk_pixbuf_new_from_file_at_scale(job->path.c_str(), job->edge, job->edge, TRUE, &err);
  if (!scaled) {
    g_task_return_error(task, err);
    return;
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  gboolean saved = gdk_pixbuf_save_to_buffer(scaled, &buffer, &size, "png", &err, "compression", "3", nullptr);
  g_object_unref(scaled);
  if (!saved) {
    g_task_return_error(task, err);
    return;
  }
  g_task_return_pointer(task, g_bytes_new_take(buffer, size), reinterpret_cast<GDestroyNotify>(g_bytes_unref));
}

void scaled(GObject*, GAsyncResult* result, gpointer data) {
  auto* request = WEBKIT_URI_SCHEME_REQUEST(data);
  GTask* task = G_TASK(result);
  auto* job = static_cast<PreviewJob*>(g_task_get_task_data(task));
  GError* err = nullptr;
  auto* png = static_cast<GBytes*>(g_task_propagate_pointer(task, &err));
  if (!png) {
    finish_with_error(request, G_IO_ERROR_FAILED, err ? err->message : "cannot scale the picture");
    g_clear_error(&err);
  } else {
    preview_cache().put(job->key, png);
    finish_with_png(request, png);
    g_bytes_unref(png);
  }
  g_object_unref(request);
}

std::string cache_key(const char* path, int edge) {
  GStatBuf st;
  if (g_stat(path, &st) != 0) return {};
  return std::string(path) + '\n' + std::to_string(st.st_mtime) + '\n' + std::to_string(st.st_size) + '\n' +
         std::to_string(edge);
}

void serve_preview(WebKitURISchemeRequest* request, const char* path, int edge) {
  int width = 0, height = 0;
  // Only the header is read: a picture is refused before it is decoded.
  if (!gdk_pixbuf_get_file_info(path, &width, &height)) return serve_whole_file(request, path);
  if (!image_size_allowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
    std::string why = image_too_large_text(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    log_warn("shell::assets", why + ": " + path);
    return finish_with_error(request, G_IO_ERROR_FAILED, why);
  }
  if (width <= edge && height <= edge) return serve_whole_file(request, path);
  std::string key = cache_key(path, edge);
  if (GBytes* hit = key.empty() ? nullptr : preview_cache().find(key)) {
    finish_with_png(request, hit);
    g_bytes_unref(hit);
    return;
  }
  GTask* task = g_task_new(nullptr, nullptr, scaled, g_object_ref(request));
  g_task_set_task_data(task, new PreviewJob{path, key, edge}, [](gpointer p) { delete static_cast<PreviewJob*>(p); });
  g_task_run_in_thread(task, scale_in_thread);
  g_object_unref(task);
}

}  // namespace

std::optional<int> preview_edge(const char* query) {
  if (!query) return std::nullopt;
  g_autoptr(GHashTable) params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
  const char* value = params ? static_cast<const char*>(g_hash_table_lookup(params, "preview")) : nullptr;
  if (!value || !*value) return std::nullopt;
  char* end = nullptr;
  long edge = std::strtol(value, &end, 10);
  if (*end != '\0' || edge < 1 || edge > kMaxPreviewEdge) return std::nullopt;
  return static_cast<int>(edge);
}

void serve_local_file(WebKitURISchemeRequest* request, const char* path, std::optional<int> preview) {
  if (preview) return serve_preview(request, path, *preview);
  serve_whole_file(request, path);
}

}  // namespace shell::gtk
