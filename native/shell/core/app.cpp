#include "shell/core/app.h"

#include <algorithm>
#include <future>
#include <utility>

namespace shell {

void App::run_on_main_sync(const std::function<void()>& fn) {
  if (on_main_thread()) {
    fn();
    return;
  }
  std::promise<void> done;
  auto fut = done.get_future();
  run_on_main([&] {
    fn();
    done.set_value();
  });
  fut.wait();
}

void App::provide_texts(std::string source, TextSource lookup) {
  std::lock_guard lock(sources_mutex_);
  sources_[std::move(source)] = std::move(lookup);
}

std::shared_ptr<const std::string> App::provided_text(const std::string& source, std::uint64_t key) const {
  TextSource lookup;
  {
    std::lock_guard lock(sources_mutex_);
    auto it = sources_.find(source);
    if (it == sources_.end()) return nullptr;
    lookup = it->second;
  }
  return lookup(key);
}

void App::on_page_ended(PageEnded listener) {
  std::lock_guard lock(page_ended_mutex_);
  page_ended_.push_back(std::move(listener));
}

void App::page_ended(const std::string& window, std::uint64_t page) {
  std::vector<PageEnded> listeners;
  {
    std::lock_guard lock(page_ended_mutex_);
    listeners = page_ended_;
  }
  for (const auto& l : listeners) l(window, page);
}

void App::on_exit(Exiting listener) {
  std::lock_guard lock(exit_mutex_);
  exiting_.push_back(std::move(listener));
}

void App::exiting() {
  std::lock_guard lock(exit_mutex_);
  if (std::exchange(exited_, true)) return;
  for (const auto& l : exiting_) l();
}

void App::wait_before_exit(ExitWait busy) {
  std::lock_guard lock(exit_waits_mutex_);
  exit_waits_.push_back(std::move(busy));
}

bool App::exit_waits() const {
  std::vector<ExitWait> waits;
  {
    std::lock_guard lock(exit_waits_mutex_);
    waits = exit_waits_;
  }
  return std::any_of(waits.begin(), waits.end(), [](const ExitWait& busy) { return busy(); });
}

}  // namespace shell
