#include "shell/core/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "shell/core/siphash.h"
#include "shell/core/utf8.h"

namespace shell {

AssetKeyHashes asset_key_hashes(std::uint64_t seed, std::string_view key) {
  const auto [h1, h2] = siphash13_128(0, seed, key.data(), key.size());
  return {static_cast<std::uint32_t>(h1 >> 32), static_cast<std::uint32_t>(h1),
          static_cast<std::uint32_t>(h2)};
}

const AssetEntry* asset_find(const AssetTable& table, std::string_view key) {
  if (table.displacement_count == 0 || table.entry_count == 0) return nullptr;
  const AssetKeyHashes h = asset_key_hashes(table.seed, key);
  const auto& [d1, d2] = table.displacements[h.g % table.displacement_count];
  const AssetEntry& entry = table.entries[asset_displace(h, d1, d2) % table.entry_count];
  return entry.key == key ? &entry : nullptr;
}

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size) {
  constexpr std::size_t kChunk = 4096;
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::string out;
  out.reserve(size);
  std::array<unsigned char, kChunk> buffer;
  std::size_t consumed = 0;
  const std::uint8_t* next_in = data;
  std::size_t avail_in = 0;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  for (;;) {
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      if (consumed == size) return std::nullopt;  // truncated stream
      next_in = data + consumed;
      avail_in = std::min(kChunk, size - consumed);
      consumed += avail_in;
    }
    std::uint8_t* next_out = buffer.data();
    std::size_t avail_out = buffer.size();
    result = BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out,
                                           &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - avail_out);
    if (result == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (avail_in != 0 || consumed != size) return std::nullopt;  // bytes after the stream
      return out;
    }
  }
}

std::optional<std::string> asset_get(const AssetTable& table, std::string_view key) {
  const AssetEntry* entry = asset_find(table, key);
  if (!entry) return std::nullopt;
  return brotli_decompress(entry->data, entry->size);
}

std::vector<std::pair<std::string_view, std::string>> asset_list(const AssetTable& table) {
  std::vector<std::pair<std::string_view, std::string>> out;
  out.reserve(table.entry_count);
  for (std::size_t i = 0; i < table.entry_count; ++i) {
    const AssetEntry& entry = table.entries[i];
    if (auto content = brotli_decompress(entry.data, entry.size)) {
      out.emplace_back(entry.key, std::move(*content));
    }
  }
  return out;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" without two hex digits behind it stays as it is.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      const int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

std::size_t utf8_first_char_length(std::string_view s) {
  std::size_t n = 1;
  while (!is_utf8_char_start(s, n)) ++n;
  return n;
}

std::string_view extension_of(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool looks_like_png(std::string_view c) {
  return c.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

// An ID3v2 tag, or an MPEG audio frame header of layer III.
bool looks_like_mp3(std::string_view c) {
  if (c.substr(0, 3) == "ID3") return true;
  if (c.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(c[0]), b1 = static_cast<unsigned char>(c[1]);
  return b0 == 0xFF && (b1 & 0xE0) == 0xE0 && ((b1 >> 1) & 0x3) == 0x1;
}

}  // namespace

std::string request_path_to_key(std::string_view path) {
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  std::string_view rest =
      decoded.empty() ? std::string_view("index.html")
                      : std::string_view(decoded).substr(utf8_first_char_length(decoded));

  std::string key;
  key.reserve(rest.size() + 1);
  while (true) {
    const std::size_t sep = rest.find_first_of("/\\");
    const std::string_view component = rest.substr(0, sep);
    if (!component.empty() && component != ".") {
      key.push_back('/');
      key.append(component);
    }
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  if (key.empty()) key.push_back('/');
  return key;
}

std::string asset_mime_type(std::string_view key, std::string_view content) {
  if (looks_like_png(content)) return "image/png";
  if (looks_like_mp3(content)) return "audio/mpeg";

  static constexpr std::pair<std::string_view, std::string_view> kByExtension[] = {
      {"html", "text/html"},        {"htm", "text/html"},
      {"js", "text/javascript"},    {"mjs", "text/javascript"},
      {"css", "text/css"},          {"json", "application/json"},
      {"map", "application/json"},  {"svg", "image/svg+xml"},
      {"png", "image/png"},         {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
      {"webp", "image/webp"},       {"ico", "image/vnd.microsoft.icon"},
      {"mp3", "audio/mpeg"},        {"wav", "audio/wav"},
      {"woff", "font/woff"},        {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},          {"otf", "font/otf"},
      {"wasm", "application/wasm"}, {"txt", "text/plain"},
      {"pdf", "application/pdf"},
  };
  const std::string extension = ascii_lower(extension_of(key));
  for (const auto& [ext, mime] : kByExtension) {
    if (ext == extension) return std::string(mime);
  }
  return "application/octet-stream";
}

bool is_page_route(std::string_view key) {
  const std::string extension = ascii_lower(extension_of(key));
  return extension.empty() || extension == "html" || extension == "htm";
}

std::optional<ServedAsset> serve_request_path(
    const AssetTable& table, std::string_view path,
    const std::function<void(const std::string&)>& debug_log) {
  auto serve = [&](const std::string& key) -> std::optional<ServedAsset> {
    auto body = asset_get(table, key);
    if (!body) return std::nullopt;
    std::string mime = asset_mime_type(key, *body);
    return ServedAsset{std::move(*body), std::move(mime), key};
  };
  const std::string key = request_path_to_key(path);
  // A picture that copied HTML names by a relative path is asked of us:
  // the root document in its place is HTML handed to an <img>, per card.
  if (!is_page_route(key)) return serve(key);
  const std::string candidates[] = {key, key + ".html", key + "/index.html", "/index.html"};
  for (std::size_t i = 0; i < std::size(candidates); ++i) {
    if (auto served = serve(candidates[i])) return served;
    if (debug_log) {
      debug_log(i + 1 < std::size(candidates)
                    ? "asset `" + candidates[i] + "` not found; fallback to " + candidates[i + 1]
                    : "asset `" + candidates[i] + "` not found");
    }
  }
  return std::nullopt;
}

}  // namespace shell
