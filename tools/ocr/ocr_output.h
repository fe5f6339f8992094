#pragma once
// What the OCR program prints: its recognition reduced to one JSON line.
#include <string>
#include <vector>

namespace ocr_tool {

struct QrSymbol {
  std::string text;
  int left = 0, top = 0, right = 0, bottom = 0;  // bounding box in pixels
};

// Symbols in reading order: rows from the top, each row from the left. Two
// symbols share a row when their boxes overlap vertically by at least half
// the smaller height, so a slightly skewed row still reads left to right.
std::vector<QrSymbol> in_reading_order(std::vector<QrSymbol> symbols);

// Tesseract's recognised text, cleaned for a search text: no bidi marks it
// adds around runs of the other direction, no trailing blank lines.
std::string clean_text(const std::string& recognised);

// {"content":…,"qr":[{"content":…},…]} and a line feed; invalid UTF-8 is replaced.
std::string output_line(const std::string& content, const std::vector<QrSymbol>& qr);

}  // namespace ocr_tool
