#include "shell/core/content_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// The header value read back the way a browser splits it.
std::map<std::string, std::vector<std::string>> parse(const std::string& policy) {
  std::map<std::string, std::vector<std::string>> out;
  std::stringstream directives(policy);
  std::string directive;
  while (std::getline(directives, directive, ';')) {
    std::stringstream words(directive);
    std::string name, source;
    words >> name;
    EXPECT_FALSE(out.count(name)) << "directive given twice: " << name;
    auto& sources = out[name];
    while (words >> source) sources.push_back(source);
  }
  return out;
}

TEST(PagePolicy, PagesLoadImagesMediaFontsAndStylesOnlyFromTheApplicationDataAndLocalFiles) {
  auto policy = parse(shell::page_content_policy());
  using Sources = std::vector<std::string>;
  EXPECT_EQ(policy["img-src"], (Sources{"'self'", "tervox:", "data:", "asset:"}));
  EXPECT_EQ(policy["font-src"], (Sources{"'self'", "tervox:", "data:"}));
  EXPECT_EQ(policy["object-src"], (Sources{"'none'"}));
  // No remote or inline script, no eval, and no form may send anything anywhere.
  EXPECT_EQ(policy["script-src"], (Sources{"'self'", "tervox:"}));
  EXPECT_EQ(policy["form-action"], (Sources{"'none'"}));
  EXPECT_EQ(policy["frame-src"], (Sources{"'none'"}));
  for (const auto& [name, sources] : policy) {
    for (const auto& s : sources) {
      EXPECT_TRUE(s.find("http") == std::string::npos && s != "*") << name << " allows the network: " << s;
    }
  }
}

TEST(PagePolicy, FramesShowOnlyTheGivenOrigins) {
  using Sources = std::vector<std::string>;
  EXPECT_EQ(parse(shell::page_content_policy())["frame-src"], (Sources{"'none'"}));
  auto policy = parse(shell::page_content_policy({"https://support.example"}));
  EXPECT_EQ(policy["frame-src"], (Sources{"https://support.example"}));
  // A source that would end the directive and start another is dropped.
  policy = parse(shell::page_content_policy({"https://a.example; script-src *", "https://b.example"}));
  EXPECT_EQ(policy["frame-src"], (Sources{"https://b.example"}));
  EXPECT_EQ(policy["script-src"], (Sources{"'self'", "tervox:"}));
}

TEST(PagePolicy, ImagesComeFromTheGivenOriginsBesidesTheProgramsOwn) {
  using Sources = std::vector<std::string>;
  auto policy = parse(shell::page_content_policy({}, {"https://pictures.example", "https://x.example; img-src *"}));
  EXPECT_EQ(policy["img-src"], (Sources{"'self'", "tervox:", "data:", "asset:", "https://pictures.example"}));
  // Only images: media, frames and scripts stay as they were.
  EXPECT_EQ(policy["media-src"], (Sources{"'self'", "tervox:", "data:", "asset:", "blob:"}));
  EXPECT_EQ(policy["frame-src"], (Sources{"'none'"}));
  EXPECT_EQ(policy["script-src"], (Sources{"'self'", "tervox:"}));
}

}  // namespace
