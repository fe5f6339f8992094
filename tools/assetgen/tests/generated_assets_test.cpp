// The source that the generator wrote for fixture_dist/, compiled into this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "emit.h"
#include "shell/core/embedded_assets.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GeneratedAssets, AnswersEveryFileOfTheFolderByteForByte) {
  const fs::path dist = ASSETGEN_FIXTURE_DIST;
  std::set<std::string> keys;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    const std::string key = "/" + fs::relative(item.path(), dist).generic_string();
    keys.insert(key);
    EXPECT_EQ(shell::asset_get(shell::embedded_assets(), key), read_file(item.path())) << key;
  }
  ASSERT_EQ(shell::embedded_assets().entry_count, keys.size());
  std::set<std::string> listed;
  for (const auto& [key, content] : shell::asset_list(shell::embedded_assets())) {
    listed.insert(std::string(key));
  }
  EXPECT_EQ(listed, keys);
  EXPECT_TRUE(keys.count("/caf\u00e9.txt"));
}

TEST(GeneratedAssets, ServesTheRootDocumentForUnknownPaths) {
  const auto served = shell::serve_request_path(shell::embedded_assets(), "/some/route", nullptr);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");
  EXPECT_EQ(served->body, read_file(fs::path(ASSETGEN_FIXTURE_DIST) / "index.html"));
  EXPECT_EQ(shell::serve_request_path(shell::embedded_assets(), "/docs/", nullptr)->key,
            "/docs/index.html");
}

TEST(GeneratedAssets, DefaultWindowIconHoldsTheDecodedPixels) {
  const shell::WindowIcon& icon = shell::default_window_icon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  std::string error;
  const auto expected = assetgen::read_png_rgba(TERVOX_DEFAULT_ICON_PNG, error);
  ASSERT_TRUE(expected) << error;
  ASSERT_EQ(expected->rgba.size(), 4096u);
  EXPECT_TRUE(std::equal(expected->rgba.begin(), expected->rgba.end(), icon.rgba));
  EXPECT_EQ(icon.rgba[3], 0) << "rounded corner is transparent";
  EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255) << "centre is opaque";
}

}  // namespace
