#pragma once
// Native objects that pages hold by number: open files, HTTP requests and
// responses, and whatever other modules register. One table per application.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/core/args.h"

namespace shell::modules {

// Ids for objects the page did not name ("menu-item-1", "menu-item-2" …),
// counted per sequence.
class IdSequence {
 public:
  explicit IdSequence(std::string prefix) : prefix_(std::move(prefix)) {}
  std::string next() { return prefix_ + std::to_string(++n_); }

 private:
  std::string prefix_;
  std::atomic<std::uint64_t> n_{0};
};

class Resource {
 public:
  virtual ~Resource() = default;
  // Called once when the page releases the handle; the object itself lives
  // on while a running command still holds it.
  virtual void close() {}
};

class ResourceTable {
 public:
  std::uint64_t add(std::shared_ptr<Resource> resource);

  // The resource under `rid` if it is of type T, else nullptr.
  template <class T>
  std::shared_ptr<T> get(std::uint64_t rid) const {
    return std::dynamic_pointer_cast<T>(find(rid));
  }
  // Removes the resource under `rid` and hands it back, without closing it.
  template <class T>
  std::shared_ptr<T> take(std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    auto it = items_.find(rid);
    if (it == items_.end()) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(it->second);
    if (typed) items_.erase(it);
    return typed;
  }
  // Removes and closes; false when no resource has that id.
  bool close(std::uint64_t rid);
  std::size_t size() const;

 private:
  std::shared_ptr<Resource> find(std::uint64_t rid) const;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<Resource>> items_;
  std::uint64_t next_ = 1;
};

// A command argument: "rid" naming a resource of type T (and, with `accept`,
// one that it accepts); else "no <what> with resource id <rid>".
template <class T>
struct ResourceArg {
  using type = std::shared_ptr<T>;
  std::shared_ptr<ResourceTable> table;
  const char* what;
  bool (*accept)(const T&) = nullptr;

  std::optional<std::string> read(const Invocation& call, std::shared_ptr<T>& out) const {
    std::uint64_t rid = 0;
    if (auto e = read_arg(call, "rid", rid)) return e;
    out = table->get<T>(rid);
    if (!out || (accept && !accept(*out))) return "no " + std::string(what) + " with resource id " + std::to_string(rid);
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"rid", "number", false}); }
};

}  // namespace shell::modules
