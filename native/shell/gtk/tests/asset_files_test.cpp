#include <gtest/gtest.h>

#include "shell/gtk/asset_files.h"

TEST(AssetFiles, PreviewEdgeFromTheQuery) {
  struct Case {
    const char* query;
    std::optional<int> edge;
  } cases[] = {
      {nullptr, std::nullopt},   {"", std::nullopt},           {"preview=512", 512},
      {"x=1&preview=64", 64},    {"preview=", std::nullopt},   {"preview=0", std::nullopt},
      {"preview=-5", std::nullopt}, {"preview=12px", std::nullopt}, {"preview=99999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::gtk::preview_edge(c.query), c.edge) << (c.query ? c.query : "null");
}
