#include "resource_table.h"

namespace shell::modules {

std::uint64_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  std::uint64_t rid = next_++;
  items_.emplace(rid, std::move(resource));
  return rid;
}

bool ResourceTable::close(std::uint64_t rid) {
  std::shared_ptr<Resource> r;
  {
    std::lock_guard lock(mutex_);
    auto it = items_.find(rid);
    if (it == items_.end()) return false;
    r = std::move(it->second);
    items_.erase(it);
  }
  r->close();
  return true;
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

std::shared_ptr<Resource> ResourceTable::find(std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(rid);
  return it == items_.end() ? nullptr : it->second;
}

}  // namespace shell::modules
