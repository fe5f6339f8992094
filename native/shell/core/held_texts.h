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
#include <utility>

#include "shell/core/json.h"

namespace shell {

// The last few long texts, by key, the oldest let go first: at most
// kMaxCount of them and kMaxBytes together; a longer one is never kept. Both
// the page's answers and the clipboard's changes keep texts this way, for a
// call that names one instead of sending it.
template <class Key>
class RecentTexts {
 public:
  static constexpr std::size_t kMaxCount = 4;
  static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;

  // Keeps `text` under `key`, in place of any text kept under it; false when
  // it is too long to keep.
  bool keep(const Key& key, std::shared_ptr<const std::string> text) {
    if (!text || text->size() > kMaxBytes) return false;
    forget(key);
    while (!texts_.empty() && (texts_.size() >= kMaxCount || bytes_ + text->size() > kMaxBytes)) {
      bytes_ -= texts_.front().second->size();
      texts_.pop_front();
    }
    bytes_ += text->size();
    texts_.emplace_back(key, std::move(text));
    return true;
  }
  std::shared_ptr<const std::string> find(const Key& key) const {
    for (const auto& [k, text] : texts_)
      if (k == key) return text;
    return nullptr;
  }
  void forget(const Key& key) {
    std::erase_if(texts_, [&](const auto& t) {
      if (t.first != key) return false;
      bytes_ -= t.second->size();
      return true;
    });
  }
  void clear() {
    texts_.clear();
    bytes_ = 0;
  }

 private:
  std::deque<std::pair<Key, std::shared_ptr<const std::string>>> texts_;  // oldest first
  std::size_t bytes_ = 0;
};

class HeldTexts {
 public:
  static constexpr std::size_t kMinLength = 64 * 1024;  // shorter texts cross cheaply
  static constexpr std::size_t kMaxCount = RecentTexts<int>::kMaxCount;
  static constexpr std::size_t kMaxBytes = RecentTexts<int>::kMaxBytes;

  // Keeps `text` for the document `page`; answers its number, or 0 when the
  // text is too short or too long to be worth keeping.
  std::uint64_t hold(std::uint64_t page, const std::string& text);
  // The same for a text already shared, which is then not copied.
  std::uint64_t hold(std::uint64_t page, std::shared_ptr<const std::string> text);
  // The text numbered `number` for `page`, or null.
  std::shared_ptr<const std::string> find(std::uint64_t page, std::uint64_t number) const;
  void clear();

 private:
  // By document and number.
  RecentTexts<std::pair<std::uint64_t, std::uint64_t>> held_;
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
