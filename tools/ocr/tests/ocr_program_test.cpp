#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../ocr_output.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Output {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Output run(const std::vector<std::string>& argv, const fs::path& dir) {
  fs::path out = dir / "stdout", err = dir / "stderr";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  Output r;
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return r;
  waitpid(pid, &r.status, 0);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

class OcrProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ocr-program-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void make(std::vector<std::string> argv) {
    auto r = run(argv, dir);
    ASSERT_EQ(r.status, 0) << argv[0] << " " << argv[1] << ": " << r.err;
  }
  // A white label in DejaVu Sans, which has Hebrew.
  fs::path text_image(const std::string& name, const std::string& text) {
    auto p = dir / name;
    make({OCR_TEST_CONVERT, "-background", "white", "-fill", "black", "-font", "DejaVu-Sans",
          "-pointsize", "48", "-bordercolor", "white", "-border", "30", "label:" + text, p.string()});
    return p;
  }
  fs::path qr_image(const std::string& name, const std::string& text) {
    auto p = dir / name;
    make({OCR_TEST_QRENCODE, "-s", "8", "-m", "4", "-o", p.string(), text});
    return p;
  }
  fs::path join(const std::string& name, const std::string& how, std::vector<fs::path> parts) {
    std::vector<std::string> argv{OCR_TEST_CONVERT, "-background", "white", "-gravity", "center"};
    for (auto& p : parts) argv.push_back(p.string());
    argv.push_back(how);
    argv.push_back((dir / name).string());
    make(argv);
    return dir / name;
  }

  // Runs the program and checks the contract of its output: one compact JSON
  // line with `content` and `qr`, and nothing on standard error.
  json recognise(const fs::path& image) {
    auto r = run({OCR_PROGRAM, image.string()}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    json j = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j.dump() + "\n", r.out);
    EXPECT_TRUE(j["content"].is_string());
    EXPECT_TRUE(j["qr"].is_array());
    return j;
  }

  std::vector<std::string> qr_texts(const json& j) {
    std::vector<std::string> texts;
    for (auto& q : j["qr"]) texts.push_back(q["content"].get<std::string>());
    return texts;
  }

  fs::path dir;
};

TEST_F(OcrProgram, ReadsHebrewAndEnglishText) {
  // ImageMagick's label: lays text out left to right without bidi, so the
  // Hebrew is given in visual order to appear as "שלום עולם" on the image.
  auto j = recognise(text_image("text.png", "Invoice 2026 \u05dd\u05dc\u05d5\u05e2 \u05dd\u05d5\u05dc\u05e9"));
  auto content = j["content"].get<std::string>();
  EXPECT_NE(content.find("Invoice"), std::string::npos) << content;
  EXPECT_NE(content.find("2026"), std::string::npos) << content;
  EXPECT_NE(content.find("\u05e9\u05dc\u05d5\u05dd"), std::string::npos) << content;
  EXPECT_EQ(content.find("\u200e"), std::string::npos);
  EXPECT_TRUE(j["qr"].empty());
}

TEST_F(OcrProgram, GivesTheQrTextBesideTheRecognisedText) {
  auto image = join("mixed.png", "-append",
                    {text_image("t.png", "Contract 42"), qr_image("q.png", "https://tervox.example/d?id=7&x=\u05d0")});
  auto j = recognise(image);
  EXPECT_EQ(qr_texts(j), std::vector<std::string>{"https://tervox.example/d?id=7&x=\u05d0"});
  EXPECT_NE(j["content"].get<std::string>().find("Contract"), std::string::npos) << j["content"];
}

TEST_F(OcrProgram, ListsQrCodesInReadingOrder) {
  auto top = join("top.png", "+append", {qr_image("a.png", "first"), qr_image("b.png", "second")});
  auto bottom = join("bottom.png", "+append", {qr_image("c.png", "third"), qr_image("d.png", "fourth")});
  auto j = recognise(join("grid.png", "-append", {top, bottom}));
  EXPECT_EQ(qr_texts(j), (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

TEST_F(OcrProgram, AMissingOrUnreadableImageStillGivesAValidLine) {
  std::ofstream(dir / "not-an-image.png") << "plain text, not a picture";
  for (auto p : {dir / "missing.png", dir / "not-an-image.png", dir / "folder with spaces"}) {
    auto j = recognise(p);
    EXPECT_EQ(j, json::parse(R"({"content":"","qr":[]})")) << p;
  }
}

TEST(OcrOutput, QrCodesAreOrderedByRowsThenFromTheLeft) {
  using ocr_tool::QrSymbol;
  // A row slightly skewed: "right" starts higher than "left" but shares its row.
  std::vector<QrSymbol> symbols{
      {"below", 0, 300, 100, 400},
      {"right", 200, 10, 300, 110},
      {"left", 0, 40, 100, 140},
  };
  std::vector<std::string> order;
  for (auto& s : ocr_tool::in_reading_order(symbols)) order.push_back(s.text);
  EXPECT_EQ(order, (std::vector<std::string>{"left", "right", "below"}));
}

TEST(OcrOutput, TheLineIsCompactJsonWithCleanText) {
  EXPECT_EQ(ocr_tool::output_line(ocr_tool::clean_text("\u200eInvoice\u200f 12\n\n\f"), {{"q\"1"}}),
            "{\"content\":\"Invoice 12\",\"qr\":[{\"content\":\"q\\\"1\"}]}\n");
  EXPECT_EQ(ocr_tool::output_line("a\xff", {}), "{\"content\":\"a\xef\xbf\xbd\",\"qr\":[]}\n");
}

}  // namespace
