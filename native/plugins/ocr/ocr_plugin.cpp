#include "plugins/ocr/ocr_plugin.h"

#include <condition_variable>
#include <mutex>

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
  auto body = [settings, slots](shell::Invocation& call) -> shell::Outcome {
    std::string path;
    if (auto bad = shell::read_arg(call, "path", path)) return shell::Outcome::failure(*bad);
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
    // The page gets its answer at the first line; this worker stays on to
    // reap the program, and the frame's later answer is dropped.
    auto reply = call.reply;
    shell::Outcome o = run_first_line(program, path, settings.timeout, [&](const shell::Outcome& first) {
      if (reply) reply->answer(first);
    });
    slots->release();
    return o;
  };
  return shell::make_plugin("mor-ocr", {{"system_ocr", shell::RunOn::Task, body}});
}

}  // namespace ocr

shell::Plugin ocr_plugin() { return ocr::ocr_plugin(ocr::OcrSettings{}); }
