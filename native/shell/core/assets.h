#pragma once
// The front end compiled into the program: a perfect-hash table from asset key
// ("/assets/index.js") to the file's Brotli-compressed bytes, and how a page
// request path is served from it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

struct AssetEntry {
  std::string_view key;        // begins with "/", folders separated by "/", case-sensitive
  const unsigned char* data;   // one standard Brotli stream
  std::size_t size;
};

// Entries are in slot order; the build-time generator picks seed and displacements
// so that every key has a slot of its own.
struct AssetTable {
  std::uint64_t seed;
  const std::pair<std::uint32_t, std::uint32_t>* displacements;  // (d1, d2)
  std::size_t displacement_count;
  const AssetEntry* entries;
  std::size_t entry_count;
};

// Decoded pixels, 4 bytes per pixel (R, G, B, A), rows top to bottom, no row gap.
struct WindowIcon {
  int width, height;
  const unsigned char* rgba;
};

// The key's hash words, from SipHash-1-3 (128-bit) with key words 0 and `seed`.
struct AssetKeyHashes {
  std::uint32_t g, f1, f2;
};
AssetKeyHashes asset_key_hashes(std::uint64_t seed, std::string_view key);
// The slot before reduction modulo the entry count (wraps modulo 2^32).
inline std::uint32_t asset_displace(const AssetKeyHashes& h, std::uint32_t d1, std::uint32_t d2) {
  return d2 + h.f1 * d1 + h.f2;
}

// The entry whose key equals `key` byte for byte, or nullptr. Allocates nothing.
const AssetEntry* asset_find(const AssetTable& table, std::string_view key);

// One Brotli stream decoded; nullopt when it is corrupt, truncated or followed by extra bytes.
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size);

// The decompressed content of `key`; nullopt when absent or undecodable. Decodes on every call.
std::optional<std::string> asset_get(const AssetTable& table, std::string_view key);

// Every entry that decodes, in slot order, as (key, content).
std::vector<std::pair<std::string_view, std::string>> asset_list(const AssetTable& table);

// The key a page request path asks for first: one trailing "/" removed, percent-decoded
// (invalid UTF-8 becomes U+FFFD), empty meaning "index.html", components split on "/" or "\".
std::string request_path_to_key(std::string_view path);

// Media type from the content's signature (PNG, MP3), else from the key's extension.
std::string asset_mime_type(std::string_view key, std::string_view content);

struct ServedAsset {
  std::string body;
  std::string mime;
  std::string key;  // the key that was served, after fallbacks
};

// Whether a key names a page of the front end's router rather than a file a page loads:
// no extension, or ".html"/".htm" (any case).
bool is_page_route(std::string_view key);

// Serves a request of a page to the application's own protocol. A page route: the key, then
// key + ".html", key + "/index.html" and "/index.html"; each miss goes to `debug_log`; nullopt
// only when "/index.html" cannot be read either. Any other key is served as it is or not at
// all (nullopt, nothing logged). Bodies are served unchanged.
std::optional<ServedAsset> serve_request_path(
    const AssetTable& table, std::string_view path,
    const std::function<void(const std::string&)>& debug_log);

}  // namespace shell
