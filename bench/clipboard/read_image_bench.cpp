// read_image of a 3840x2160 screenshot: decode the clipboard's PNG, encode
// the full image, name it after its pixels, save it; RGBA and RGB (what most
// screenshot tools put on the clipboard), and each step alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "fake_access.h"
#include "plugins/clipboard/commands.h"
#include "plugins/clipboard/image.h"

namespace {

// Flat panels, a few gradients and rows of glyph-like marks: what a desktop
// screenshot compresses like.
clipboard::Image screenshot(std::uint32_t w, std::uint32_t h) {
  clipboard::Image img;
  img.width = w;
  img.height = h;
  img.channels = 4;
  img.depth = 8;
  img.pixels.resize(size_t{w} * h * 4);
  std::uint32_t seed = 7;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.pixels.data() + (size_t{y} * w + x) * 4;
      std::uint8_t r = 240, g = 240, b = 242;
      if (y < 60) {
        r = 40, g = 44, b = static_cast<std::uint8_t>(52 + x % 64 / 8);
      } else if (x < 480) {
        r = g = b = static_cast<std::uint8_t>(220 - y % 200 / 10);
      } else if ((y / 24) % 2 == 0 && (y % 24) < 14 && (x / 9) % 7 != 0) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 3 == 0) r = g = b = 30;
      }
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = 255;
    }
  }
  return img;
}

clipboard::Image without_alpha(const clipboard::Image& rgba) {
  clipboard::Image rgb = rgba;
  rgb.channels = 3;
  rgb.pixels.resize(rgba.pixels.size() / 4 * 3);
  for (size_t i = 0, n = size_t{rgba.width} * rgba.height; i < n; ++i) {
    std::memcpy(rgb.pixels.data() + i * 3, rgba.pixels.data() + i * 4, 3);
  }
  return rgb;
}

void BM_ReadImage4K(benchmark::State& st) {
  std::string png;
  const auto img = screenshot(3840, 2160);
  if (auto e = clipboard::encode_png(st.range(0) == 3 ? without_alpha(img) : img, png)) {
    st.SkipWithError(e->c_str());
    return;
  }
  auto board = std::make_shared<clipboard_test::FakeClipboard>();
  board->set({{clipboard::ClipboardFormat::Png, png}});
  auto state = clipboard::new_clipboard_state(std::make_unique<clipboard_test::FakeAccess>(board));
  const auto folder = std::filesystem::temp_directory_path() / "clipboard-bench-images";
  for (auto _ : st) {
    auto r = clipboard::read_image(*state, folder.string());
    if (!r.ok) {
      st.SkipWithError(r.error.c_str());
      break;
    }
  }
  st.counters["clipboard_png_bytes"] = static_cast<double>(png.size());
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadImage4K)->ArgName("channels")->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Decode4K(benchmark::State& st) {
  std::string png;
  if (auto e = clipboard::encode_png(without_alpha(screenshot(3840, 2160)), png)) return st.SkipWithError(e->c_str());
  for (auto _ : st) benchmark::DoNotOptimize(clipboard::decode_png(png).value->pixels.data());
}
BENCHMARK(BM_Decode4K)->Unit(benchmark::kMillisecond);

void BM_Encode4K(benchmark::State& st) {
  const auto img = without_alpha(screenshot(3840, 2160));
  for (auto _ : st) {
    std::string png;
    benchmark::DoNotOptimize(clipboard::encode_png(img, png));
  }
}
BENCHMARK(BM_Encode4K)->Unit(benchmark::kMillisecond);

void BM_Name4K(benchmark::State& st) {
  const auto rgba = screenshot(3840, 2160);
  const auto img = st.range(0) == 3 ? without_alpha(rgba) : rgba;
  for (auto _ : st) benchmark::DoNotOptimize(clipboard::content_hash(img));
}
BENCHMARK(BM_Name4K)->ArgName("channels")->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond);

// The one-tenth reduction alone, for comparison.
void BM_Thumbnail4K(benchmark::State& st) {
  const auto img = screenshot(3840, 2160);
  for (auto _ : st) {
    auto t = clipboard::area_average(img, clipboard::thumbnail_size(img.width, img.height));
    benchmark::DoNotOptimize(t.pixels.data());
  }
}
BENCHMARK(BM_Thumbnail4K)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
