#include "app/run.h"

#include <malloc.h>
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <optional>

#include "app/build_context.h"
#include "app/plugins.h"
#include "app/shell_setup.h"
#include "config/permissions.h"
#include "shell/core/builder.h"
#include "shell/core/call_marks.h"
#include "shell/core/native_events.h"
#include "shell/scope/url.h"

namespace tervox {

namespace {

struct ContextJob {
  std::function<shell::ShellContext()> build;
  std::optional<shell::ShellContext> result;
  bool panicked = false;
};

void* context_thread(void* p) {
  auto* job = static_cast<ContextJob*>(p);
  pthread_setname_np(pthread_self(), "ctx-generated");
  try {
    job->result = job->build();
  } catch (const std::exception& e) {
    // The thread's report and the line after it are the documented start-up failure texts.
    std::fprintf(stderr, "thread 'ctx-generated' panicked: %s\n", e.what());
    job->panicked = true;
  } catch (...) {
    job->panicked = true;
  }
  return nullptr;
}

}  // namespace

int run(RunHooks hooks) {
  // Each thread of the worker pool would otherwise get a heap arena,
  // every one keeping what its largest task freed. Large blocks (page
  // bundles, clipboard images) are mapped and given back when freed, instead
  // of glibc raising that limit after each one and keeping them in a heap.
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  shell::Builder builder;
  builder.setup(on_setup);
  auto launcher = hooks.launcher ? hooks.launcher : shell::modules::system_launcher();
  for (auto& p : own_and_shell_plugins(launcher)) builder.plugin(std::move(p));
  for (auto& m : builtin_modules()) builder.module(std::move(m));
  builder.on_window_event(hide_on_close);
  for (auto& h : window_event_handlers()) builder.on_window_event(std::move(h));

  ContextJob job;
  job.build = hooks.build_context ? hooks.build_context : build_context;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Kept as the product defines it: the context is built on a thread of its
  // own with an 8 MiB stack, and a failure there prints the panic line and
  // ends the process with 101.
  pthread_attr_setstacksize(&attr, 8u * 1024u * 1024u);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    return 101;
  }
  pthread_join(thread, nullptr);
  shell::mark_call(shell::CallMark::Step, "", "context built", 0);
  if (job.panicked || !job.result) {
    std::fprintf(stderr, "the generated application context panicked during creation\n");
    std::fflush(stderr);
    return 101;
  }

  // The pages' types come from the catalogues; an event they do not know of
  // would reach pages that cannot read it.
  if (auto missing = shell::uncatalogued_native_events(config::native_event_names()); !missing.empty()) {
    std::string names;
    for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "native events missing from the catalogues: %s\n", names.c_str());
    return 101;
  }

  shell::gtk::RunOptions options;
  options.on_ready = hooks.on_ready;
  options.open_link = [launcher](const std::string& uri) { return launcher->open_uri(uri); };
  options.console_to_stdout = hooks.console_to_stdout;
  const config::ServiceAddresses addresses = hooks.addresses.value_or(config::release_service_addresses());
  options.page_values = config::service_addresses_json(addresses);
  options.frame_sources = hooks.frame_sources.value_or(std::vector<std::string>{addresses.support_site_url});
  if (auto picture = shell::scope::parse_url(addresses.thanks_avatar_url)) {
    std::string origin = picture->scheme + "://" + picture->host;
    if (picture->port) origin += ":" + std::to_string(*picture->port);
    options.image_sources = {origin};
  }
  options.page_values.update(hooks.page_values);
  return shell::gtk::run(std::move(builder), std::move(*job.result), std::move(options));
}

}  // namespace tervox
