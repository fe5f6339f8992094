#include <cstdint>

#include "plugins/ocr/ocr_runner.h"

namespace ocr {

std::optional<std::size_t> first_line_length(std::string_view bytes) {
  if (auto lf = bytes.find('\n'); lf != std::string_view::npos) return lf + 1;
  if (auto cr = bytes.find('\r'); cr != std::string_view::npos) return cr + 1;
  return std::nullopt;
}

}  // namespace ocr
