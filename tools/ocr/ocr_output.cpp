#include "ocr_output.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ocr_tool {

std::vector<QrSymbol> in_reading_order(std::vector<QrSymbol> symbols) {
  std::sort(symbols.begin(), symbols.end(), [](const QrSymbol& a, const QrSymbol& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  std::vector<std::vector<QrSymbol>> rows;
  for (auto& s : symbols) {
    bool placed = false;
    if (!rows.empty()) {
      const QrSymbol& first = rows.back().front();
      int overlap = std::min(first.bottom, s.bottom) - std::max(first.top, s.top);
      int smaller = std::min(first.bottom - first.top, s.bottom - s.top);
      if (overlap * 2 >= smaller && smaller > 0) {
        rows.back().push_back(s);
        placed = true;
      }
    }
    if (!placed) rows.push_back({s});
  }
  std::vector<QrSymbol> ordered;
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(), [](const QrSymbol& a, const QrSymbol& b) { return a.left < b.left; });
    ordered.insert(ordered.end(), row.begin(), row.end());
  }
  return ordered;
}

std::string clean_text(const std::string& recognised) {
  static const std::string marks[] = {"\xE2\x80\x8E", "\xE2\x80\x8F"};  // LRM, RLM
  std::string s = recognised;
  for (const auto& m : marks)
    for (auto pos = s.find(m); pos != std::string::npos; pos = s.find(m, pos)) s.erase(pos, m.size());
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r' || s.back() == '\f' ||
                        s.back() == '\t'))
    s.pop_back();
  return s;
}

std::string output_line(const std::string& content, const std::vector<QrSymbol>& qr) {
  nlohmann::json codes = nlohmann::json::array();
  for (const auto& s : qr) codes.push_back({{"content", s.text}});
  nlohmann::json out = {{"content", content}, {"qr", std::move(codes)}};
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace ocr_tool
