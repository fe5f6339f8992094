#include "plugins/ocr/ocr_plugin.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "plugins/ocr/ocr_runner.h"
#include "shell/core/args.h"

namespace ocr {

namespace {

// Bounds the OCR programs alive at once; a call waits for a free slot.
class Slots {
 public:
  explicit Slots(unsigned n) : free_(n ? n : 1) {}
  void acquire() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return free_ > 0; });
    --free_;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      ++free_;
    }
    cv_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  unsigned free_;
};

}  // namespace

shell::Plugin ocr_plugin(OcrSettings settings) {
  auto slots = std::make_shared<Slots>(settings.max_running);
  shell::CommandBody body = shell::takes([settings, slots](shell::Invocation& call, const std::string& path) -> shell::Outcome {
    std::filesystem::path program;
    if (settings.program) {
      program = *settings.program;
    } else {
      std::string error;
      auto found = program_beside_executable(error);
      if (!found) return shell::Outcome::failure(error);
      program = *found;
    }
    slots->acquire();
    // The page gets its answer at the first line; this thread stays on to
    // reap the program, and the later answer is dropped.
    auto reply = call.reply;
    shell::Outcome o = run_first_line(program, path, settings.timeout, [&](const shell::Outcome& first) {
      if (reply) reply->answer(first);
    });
    slots->release();
    return o;
  }, shell::arg<std::string>("path"));
  // A recognition takes seconds: each call waits on its program from a
  // thread of the plugin's own, so it never holds a worker of the shared
  // pool that every other command needs.
  shell::Plugin plugin;
  plugin.id = "mor-ocr";
  plugin.commands = {"system_ocr"};
  plugin.signatures = {{"system_ocr", body.args}};
  plugin.invoke = [body](shell::Invocation& call) -> bool {
    if (call.command != "system_ocr") return false;
    auto owned = std::make_shared<shell::Invocation>(std::move(call));
    try {
      std::thread([body, owned] {
        shell::Outcome o = body(*owned);
        if (owned->reply) owned->reply->answer(o);
      }).detach();
    } catch (const std::system_error& e) {
      if (owned->reply) owned->reply->reject(std::string("cannot start text recognition: ") + e.what());
    }
    return true;
  };
  return plugin;
}

}  // namespace ocr

shell::Plugin ocr_plugin() { return ocr::ocr_plugin(ocr::OcrSettings{}); }
