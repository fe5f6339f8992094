// The OCR program: one image path in, one JSON line out. Tesseract (Hebrew
// and English) reads the text, zbar the QR codes. Nothing may reach standard
// error before the line, so the libraries' chatter goes to /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <leptonica/allheaders.h>
#include <memory>
#include <string>
#include <tesseract/baseapi.h>
#include <vector>
#include <zbar.h>

#include "ocr_output.h"

namespace {

using ocr_tool::QrSymbol;

struct PixDeleter {
  void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// OpenMP reads its limit when the library loads, before main: start again
// with the limit in the environment, or tesseract spreads over every core.
void ensure_single_thread(char** argv) {
  const char* limit = std::getenv("OMP_THREAD_LIMIT");
  if (limit && std::strcmp(limit, "1") == 0) return;
  ::setenv("OMP_THREAD_LIMIT", "1", 1);
  ::execv("/proc/self/exe", argv);  // on failure go on with more threads
}

// Clipboard images may be transparent; text and codes are read on white.
PixPtr load_image(const char* path) {
  PixPtr pix(pixRead(path));
  if (!pix) return nullptr;
  if (pixGetSpp(pix.get()) == 4) {
    PixPtr flat(pixAlphaBlendUniform(pix.get(), 0xffffff00));
    if (flat) return flat;
  }
  return pix;
}

std::vector<QrSymbol> read_qr_codes(PIX* pix) {
  PixPtr grey(pixConvertTo8(pix, 0));
  if (!grey) return {};
  const int w = pixGetWidth(grey.get()), h = pixGetHeight(grey.get());
  std::vector<unsigned char> y800(static_cast<std::size_t>(w) * h);
  const l_uint32* data = pixGetData(grey.get());
  const int wpl = pixGetWpl(grey.get());
  for (int y = 0; y < h; ++y) {
    const l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
    for (int x = 0; x < w; ++x) y800[static_cast<std::size_t>(y) * w + x] = GET_DATA_BYTE(line, x);
  }
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::Image image(w, h, "Y800", y800.data(), y800.size());
  if (scanner.scan(image) <= 0) return {};
  std::vector<QrSymbol> found;
  for (auto s = image.symbol_begin(); s != image.symbol_end(); ++s) {
    if (s->get_type() != zbar::ZBAR_QRCODE) continue;
    QrSymbol q{s->get_data(), w, h, 0, 0};
    for (int i = 0; i < s->get_location_size(); ++i) {
      q.left = std::min(q.left, s->get_location_x(i));
      q.right = std::max(q.right, s->get_location_x(i));
      q.top = std::min(q.top, s->get_location_y(i));
      q.bottom = std::max(q.bottom, s->get_location_y(i));
    }
    found.push_back(std::move(q));
  }
  image.set_data(nullptr, 0);
  return ocr_tool::in_reading_order(std::move(found));
}

// QR modules read as stray letters; the codes are blanked before the text is read.
PixPtr without_codes(PIX* pix, const std::vector<QrSymbol>& codes) {
  PixPtr copy(pixCopy(nullptr, pix));
  if (!copy) return nullptr;
  for (const auto& q : codes) {
    const int margin = std::max(4, (q.right - q.left) / 8);
    BOX* box = boxCreate(q.left - margin, q.top - margin, q.right - q.left + 2 * margin,
                         q.bottom - q.top + 2 * margin);
    if (!box) continue;
    // White is all ones in grey and colour, zero in a binary image.
    if (pixGetDepth(copy.get()) == 1) pixClearInRect(copy.get(), box);
    else pixSetInRect(copy.get(), box);
    boxDestroy(&box);
  }
  return copy;
}

std::string read_text(PIX* pix) {
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "heb+eng") != 0) return "";
  api.SetVariable("debug_file", "/dev/null");
  api.SetImage(pix);
  // Without a resolution tesseract estimates one and says so on stderr.
  const int res = pixGetXRes(pix);
  api.SetSourceResolution(res >= 70 && res <= 2400 ? res : 300);
  std::unique_ptr<char[]> text(api.GetUTF8Text());
  api.End();
  return text ? ocr_tool::clean_text(text.get()) : "";
}

}  // namespace

int main(int argc, char** argv) {
  ensure_single_thread(argv);

  std::fflush(stderr);
  const int saved_stderr = ::dup(2);
  if (int null = ::open("/dev/null", O_WRONLY); null >= 0) {
    ::dup2(null, 2);
    ::close(null);
  }
  setMsgSeverity(L_SEVERITY_NONE);

  std::string content;
  std::vector<QrSymbol> qr;
  if (argc == 2) {
    if (PixPtr pix = load_image(argv[1])) {
      qr = read_qr_codes(pix.get());
      PixPtr text_only = qr.empty() ? nullptr : without_codes(pix.get(), qr);
      content = read_text(text_only ? text_only.get() : pix.get());
    }
  }
  const std::string line = ocr_tool::output_line(content, qr);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);

  if (saved_stderr >= 0) ::dup2(saved_stderr, 2);
  return 0;
}
