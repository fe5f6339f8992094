#include <gtest/gtest.h>

#include "codec.h"
#include "image_module.h"
#include "module_harness.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;

namespace {

// A 2x1 PNG with one opaque red pixel and one half-transparent blue one.
std::string tiny_png() {
  static const char bytes[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01"
      "\x08\x06\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\xda\x63\xf8\xcf\xc0\x00"
      "\x42\x0d\x00\x0f\x7a\x03\x7e\x6a\x81\x31\xe1\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  return std::string(bytes, sizeof bytes - 1);
}

class ImageTest : public ::testing::Test {
 protected:
  std::shared_ptr<ResourceTable> table = std::make_shared<ResourceTable>();
  shell::Plugin plugin = image_module(table);
  shell::testing::HarnessApp app;
};

}  // namespace

TEST_F(ImageTest, EncodedBytesDecodeToRgbaPixels) {
  auto r = call(plugin, app, "from_bytes", {{"bytes", base64_encode(tiny_png())}});
  ASSERT_TRUE(r.ok) << r.error;
  auto rid = r.value;
  EXPECT_EQ(call(plugin, app, "size", {{"rid", rid}}).value, (Json{{"width", 2}, {"height", 1}}));
  auto px = base64_decode(call(plugin, app, "rgba", {{"rid", rid}}).value.get<std::string>());
  EXPECT_EQ(*px, std::string("\xff\x00\x00\xff\x00\x00\xff\x80", 8));
  // Released images are gone.
  EXPECT_TRUE(table->close(rid.get<std::uint64_t>()));
  EXPECT_FALSE(call(plugin, app, "size", {{"rid", rid}}).ok);
}

TEST_F(ImageTest, RawPixelsMustMatchTheSize) {
  std::string four(4 * 4, '\x7f');
  auto ok = call(plugin, app, "new", {{"rgba", base64_encode(four)}, {"width", 2}, {"height", 2}});
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(call(plugin, app, "rgba", {{"rid", ok.value}}).value, base64_encode(four));

  auto short_ = call(plugin, app, "new", {{"rgba", base64_encode(four)}, {"width", 3}, {"height", 2}});
  EXPECT_EQ(short_.error, "expected 24 bytes of RGBA for 3x2, got 16");
  auto zero = call(plugin, app, "new", {{"rgba", ""}, {"width", 0}, {"height", 0}});
  EXPECT_FALSE(zero.ok);
}

TEST_F(ImageTest, UnreadableInputFailsWithItsReason) {
  auto garbage = call(plugin, app, "from_bytes", {{"bytes", base64_encode("not an image")}});
  ASSERT_FALSE(garbage.ok);
  EXPECT_EQ(garbage.error.rfind("cannot decode image: ", 0), 0u) << garbage.error;
  auto missing = call(plugin, app, "from_path", {{"path", "/nonexistent/icon.png"}});
  ASSERT_FALSE(missing.ok);
  EXPECT_EQ(missing.error.rfind("cannot read image /nonexistent/icon.png: ", 0), 0u) << missing.error;
  EXPECT_EQ(call(plugin, app, "size", {{"rid", 999}}).error, "no image with resource id 999");
}
