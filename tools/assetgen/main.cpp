// Build-time generator of the embedded front end: compresses every file of the front end's
// built folder, lays the files out in a perfect-hash table, checks every key through the
// program's own lookup and writes the table and the default window icon as C++ source.
//
//   tervox_assetgen --dist DIR --icon PNG --out FILE.cpp [--quality 0..11]
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "emit.h"
#include "shell/core/asset_table_builder.h"
#include "shell/core/assets.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path dist, icon, out;
  int quality = 11;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "tervox_assetgen: " << message << "\n";
  std::exit(1);
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) fail("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--dist") options.dist = value;
    else if (arg == "--icon") options.icon = value;
    else if (arg == "--out") options.out = value;
    else if (arg == "--quality") options.quality = std::atoi(value.c_str());
    else fail("unknown option " + arg);
  }
  if (options.dist.empty() || options.icon.empty() || options.out.empty()) {
    fail("usage: tervox_assetgen --dist DIR --icon PNG --out FILE.cpp [--quality 0..11]");
  }
  if (options.quality < 0 || options.quality > 11) fail("quality must be 0 to 11");
  return options;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct SourceFile {
  std::string key;
  std::string content;
};

std::vector<SourceFile> read_dist(const fs::path& dist) {
  std::error_code ec;
  if (!fs::is_directory(dist, ec)) fail(dist.string() + " is not a folder");
  std::vector<SourceFile> files;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    files.push_back({"/" + fs::relative(item.path(), dist).generic_string(), read_file(item.path())});
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  return files;
}

// Quality 11 is slow on the bundle, so files are compressed side by side.
std::vector<shell::AssetSource> compress_all(const std::vector<SourceFile>& files, int quality) {
  std::vector<shell::AssetSource> sources(files.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < files.size();) {
      sources[i] = {files[i].key, shell::brotli_compress(files[i].content, quality)};
    }
  };
  const std::size_t thread_count =
      std::min<std::size_t>(files.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < thread_count; ++t) threads.emplace_back(work);
  for (auto& thread : threads) thread.join();
  for (const auto& source : sources) {
    if (source.compressed.empty()) fail("compression failed for " + source.key);
  }
  return sources;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);

  std::string error;
  const auto icon = assetgen::read_png_rgba(options.icon.string(), error);
  if (!icon) fail(error);

  const std::vector<SourceFile> files = read_dist(options.dist);
  if (std::none_of(files.begin(), files.end(),
                   [](const SourceFile& f) { return f.key == "/index.html"; })) {
    std::cerr << "tervox_assetgen: warning: " << options.dist.string()
              << " has no index.html; every page request will fail\n";
  }

  const auto table = shell::build_asset_table(compress_all(files, options.quality));
  if (!table) fail("no perfect-hash layout found for the keys");

  std::size_t original = 0, stored = 0;
  for (const SourceFile& file : files) {
    const std::optional<std::string> content = shell::asset_get(table->table(), file.key);
    if (!content || *content != file.content) fail("lookup check failed for " + file.key);
    original += file.content.size();
    stored += shell::asset_find(table->table(), file.key)->size;
  }

  fs::path origin = options.dist.lexically_normal();
  if (origin.filename().empty()) origin = origin.parent_path();
  const std::string source =
      assetgen::emit_assets_source(table->table(), *icon, origin.filename().string());
  {
    std::ofstream out(options.out, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out) fail("cannot write " + options.out.string());
  }
  std::cout << "tervox_assetgen: " << files.size() << " files, " << original << " bytes stored as "
            << stored << ", seed " << table->layout().seed << ", "
            << table->layout().displacements.size() << " displacement pairs, icon " << icon->width
            << "x" << icon->height << "\n";
  return 0;
}
