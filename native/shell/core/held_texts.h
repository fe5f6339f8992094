#pragma once
// Long texts a page was just answered with, kept so that the page can name
// one by its number when it sends it back (a copied text read, then stored
// in the history) instead of sending the megabyte again. A few recent ones,
// per document; a page whose number is no longer held sends the text itself.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "shell/core/json.h"

namespace shell {

class HeldTexts {
 public:
  static constexpr std::size_t kMinLength = 64 * 1024;  // shorter texts cross cheaply
  static constexpr std::size_t kMaxCount = 4;
  static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;

  // Keeps `text` for the document `page`; answers its number, or 0 when the
  // text is too short or too long to be worth keeping.
  std::uint64_t hold(std::uint64_t page, const std::string& text);
  // The same for a text already shared, which is then not copied.
  std::uint64_t hold(std::uint64_t page, std::shared_ptr<const std::string> text);
  // The text numbered `number` for `page`, or null.
  std::shared_ptr<const std::string> find(std::uint64_t page, std::uint64_t number) const;
  void clear();

 private:
  struct Held {
    std::uint64_t page, number;
    std::shared_ptr<const std::string> text;
  };
  std::deque<Held> held_;  // oldest first
  std::size_t bytes_ = 0;
  std::uint64_t next_ = 0;
};

// Puts the held texts a call names back into its arguments: `refs` is a
// list of [path, name], a path being the keys and indexes that lead to the
// place, a name either the number of a text the page was answered with or
// [source, key] for a text a plugin holds (App::provide_texts). False when a
// reference is malformed, leads nowhere, or names a text that `find` no
// longer has; `args` may then be partly filled.
bool restore_held_texts(Json& args, const Json& refs,
                        const std::function<std::shared_ptr<const std::string>(const Json& name)>& find);
// Whether `name` has one of the two forms a reference may name a text by.
bool held_text_name(const Json& name);

}  // namespace shell
