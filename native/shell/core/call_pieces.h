#pragma once
// A page's call as native code takes it in: JSON text that the engine
// converts from the page's string to UTF-8, a long one in pieces that are
// each converted on their own. A conversion may give back less than it was
// handed (WebKitGTK's stops at the first lone surrogate: a piece cut inside a
// character lost the rest of itself, and the call was stored short with a
// success answer), so a text is taken only when its UTF-8 holds every UTF-16
// unit the page's engine measured, and is otherwise refused, never shortened.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// What the page's engine measured of one posted text, before it is converted.
struct PostedLength {
  double units = -1;         // its length in UTF-16 units; negative when it could not be told
  bool well_formed = false;  // no lone surrogate in it
};

// The pieces of one long call taken so far, for one document of a window.
class CallPieces {
 public:
  explicit CallPieces(std::size_t max_units) : max_units_(max_units) {}

  // Why a text so measured cannot follow the pieces taken (said before it
  // is converted, so a huge one is never copied); empty when it can.
  std::string admit(const PostedLength& posted) const;
  // Why the UTF-8 a conversion gave is not the whole of the `units` the page
  // measured; empty when it is.
  static std::string check(std::string_view bytes, double units);

  // Adds an admitted and checked piece.
  void add(std::string_view bytes, double units);
  // Whether a call's pieces wait for its last one.
  bool waiting() const { return pieces_ > 0; }
  // The pieces joined, and none kept.
  std::string take();
  void clear();

  std::uint64_t page = 0;  // the document whose call this is

 private:
  std::size_t max_units_;
  std::string text_;
  double units_ = 0;
  std::size_t pieces_ = 0;
};

}  // namespace shell
