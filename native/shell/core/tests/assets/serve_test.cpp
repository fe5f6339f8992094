#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/core/asset_table_builder.h"
#include "shell/core/assets.h"

namespace {

using shell::AssetEntry;
using shell::AssetTable;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
const std::string kHeaderPng = std::string("\x89PNG\r\n\x1a\n", 8) + "header";
const std::string kMp3 = "ID3\x03\x00 frames";

std::unique_ptr<shell::InMemoryAssetTable> make_table(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<shell::AssetSource> sources;
  for (const auto& [key, content] : files) sources.push_back({key, shell::brotli_compress(content, 5)});
  return shell::build_asset_table(std::move(sources));
}

std::unique_ptr<shell::InMemoryAssetTable> front_end() {
  return make_table({{"/index.html", "<!doctype html>root"},
                     {"/logo.png", kPng},
                     {"/logo-header.png", kHeaderPng},
                     {"/assets/copy.mp3", kMp3},
                     {"/assets/index.js", "export {}"},
                     {"/assets/index.css", "body{}"},
                     {"/guide.html", "guide"},
                     {"/manual/index.html", "manual"}});
}

// The same table with the stream of `key` replaced by bytes that do not decode.
struct Damaged {
  std::vector<AssetEntry> entries;
  AssetTable table;
};
Damaged damage(const AssetTable& table, std::string_view key) {
  static const unsigned char kJunk[] = "not a brotli stream";
  Damaged d{{table.entries, table.entries + table.entry_count}, table};
  for (auto& entry : d.entries) {
    if (entry.key == key) entry = {entry.key, kJunk, sizeof kJunk - 1};
  }
  d.table.entries = d.entries.data();
  return d;
}

TEST(ServeRequestPath, ResolvesPathsWithFallbacks) {
  const auto assets = front_end();
  const struct {
    const char* path;
    const char* key;
    const char* mime;
  } cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index.html/", "/index.html", "text/html"},
      {"/preference", "/index.html", "text/html"},
      {"/some/other/path", "/index.html", "text/html"},
      {"/logo.png", "/logo.png", "image/png"},
      {"/logo%2Dheader.png", "/logo-header.png", "image/png"},
      {"/assets/index.js", "/assets/index.js", "text/javascript"},
      {"/assets/index.css", "/assets/index.css", "text/css"},
      {"/assets/copy.mp3", "/assets/copy.mp3", "audio/mpeg"},
      {"/assets\\index.js", "/assets/index.js", "text/javascript"},
      {"/assets//./index.js", "/assets/index.js", "text/javascript"},
      {"/guide", "/guide.html", "text/html"},
      {"/manual", "/manual/index.html", "text/html"},
      {"/manual/", "/manual/index.html", "text/html"},
      {"/missing", "/index.html", "text/html"},
      {"/missing.html", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    const auto served = shell::serve_request_path(assets->table(), c.path, nullptr);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->key, c.key) << c.path;
    EXPECT_EQ(served->mime, c.mime) << c.path;
    EXPECT_EQ(served->body, shell::asset_get(assets->table(), c.key)) << c.path;
  }
}

TEST(ServeRequestPath, AMissingFileThatIsNoPageRouteIsNotFoundAndNotLogged) {
  const auto assets = front_end();
  // Relative pictures of copied HTML, a wrong case, scripts and styles.
  for (const char* path : {"/seal.png", "/index.html/seal.png", "/images/seal.PNG", "/Logo.png", "/missing.js", "/assets/other.css",
                           "/assets/index.js.map", "/font.woff2", "/seal.png/"}) {
    std::vector<std::string> log;
    EXPECT_FALSE(shell::serve_request_path(assets->table(), path, [&](const std::string& l) { log.push_back(l); }))
        << path;
    EXPECT_TRUE(log.empty()) << path;
  }
}

TEST(IsPageRoute, NoExtensionOrADocumentsExtension) {
  const std::pair<const char*, bool> cases[] = {
      {"/", true},          {"/index.html", true}, {"/preference", true}, {"/some/other/path", true},
      {"/guide.HTM", true}, {"/assets", true},     {"/a.b/page", true},   {"/trailing.", true},
      {"/logo.png", false}, {"/x.JS", false},      {"/v1.2", false},      {"/.hidden", false},
  };
  for (const auto& [key, route] : cases) EXPECT_EQ(shell::is_page_route(key), route) << key;
}

TEST(ServeRequestPath, LogsEachMissInOrder) {
  const auto assets = front_end();
  std::vector<std::string> log;
  const auto served = shell::serve_request_path(assets->table(), "/assets",
                                                [&](const std::string& line) { log.push_back(line); });
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");
  EXPECT_EQ(log, (std::vector<std::string>{
                     "asset `/assets` not found; fallback to /assets.html",
                     "asset `/assets.html` not found; fallback to /assets/index.html",
                     "asset `/assets/index.html` not found; fallback to /index.html",
                 }));
}

TEST(ServeRequestPath, UndecodableEntryFallsThroughToTheNextKey) {
  const auto assets = front_end();
  const Damaged broken_guide = damage(assets->table(), "/guide.html");
  auto served = shell::serve_request_path(broken_guide.table, "/guide", nullptr);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");

  // A file that fails to decode is as missing as one that is not there.
  const Damaged broken_logo = damage(assets->table(), "/logo.png");
  EXPECT_FALSE(shell::serve_request_path(broken_logo.table, "/logo.png", nullptr));
}

TEST(ServeRequestPath, NothingIsServedWhenTheRootDocumentCannotBeRead) {
  const auto assets = front_end();
  const Damaged broken_root = damage(assets->table(), "/index.html");
  std::vector<std::string> log;
  EXPECT_FALSE(shell::serve_request_path(broken_root.table, "/preference",
                                         [&](const std::string& line) { log.push_back(line); }));
  EXPECT_EQ(log.size(), 4u);
  EXPECT_FALSE(shell::serve_request_path(broken_root.table, "/", nullptr));
  // Other files are still served.
  EXPECT_TRUE(shell::serve_request_path(broken_root.table, "/logo.png", nullptr));

  const AssetTable empty{1, nullptr, 0, nullptr, 0};
  EXPECT_FALSE(shell::serve_request_path(empty, "/", nullptr));
}

TEST(RequestPathToKey, DecodesPercentEscapesAndRepairsUtf8) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a%20b.txt", "/a b.txt"},
      {"/%E2%82%AC", "/\u20ac"},
      {"/%F0%9F%98%80.png", "/\U0001F600.png"},
      {"/caf\xc3\xa9", "/caf\u00e9"},
      {"/%zz%4", "/%zz%4"},
      {"/100%", "/100%"},
      {"/%FF", "/\ufffd"},
      {"/%C3", "/\ufffd"},
      {"/%E2%82x", "/\ufffdx"},             // a cut-off sequence is one replacement
      {"/%ED%A0%80", "/\ufffd\ufffd\ufffd"},  // surrogates are not UTF-8
      {"/%C0%AF", "/\ufffd\ufffd"},           // nor are overlong forms
      {"/a%2Fb", "/a/b"},
      {"/a%5Cb", "/a/b"},
      {"//a///b/", "/a/b"},
      {"/%2F", "/"},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(shell::request_path_to_key(path), key) << path;
}

TEST(AssetMimeType, SignatureBeforeExtension) {
  const struct {
    const char* key;
    std::string content;
    const char* mime;
  } cases[] = {
      {"/x.bin", kPng, "image/png"},
      {"/x.js", kMp3, "audio/mpeg"},
      {"/x", "\xff\xfb\x90\x64", "audio/mpeg"},  // MPEG-1 layer III frame header
      {"/x", "\xff\xf1\x50\x80", "application/octet-stream"},  // AAC, not MP3
      {"/x.mjs", "", "text/javascript"},
      {"/x.HTML", "", "text/html"},
      {"/x.svg", "<svg/>", "image/svg+xml"},
      {"/x.json", "{}", "application/json"},
      {"/x.woff2", "wOF2", "font/woff2"},
      {"/x.wasm", "", "application/wasm"},
      {"/x.ico", "", "image/vnd.microsoft.icon"},
      {"/x.jpg", "", "image/jpeg"},
      {"/dir.d/README", "", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::asset_mime_type(c.key, c.content), c.mime) << c.key;
}

}  // namespace
