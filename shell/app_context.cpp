/*
 * Builds the AppContext on a helper thread and moves it to the caller. build_app_context lends the
 * thread a ContextJob from its own stack and reads it only after pthread_join, so no lock is
 * needed. A thread that cannot be created, or a job that comes back without a context, ends in
 * fatal.
 */
#include "shell/app_context.hpp"

#include <pthread.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace velumark {
namespace {

// 8388608 bytes; the message for a failed thread creation repeats this size in words.
constexpr std::size_t context_stack_size = 8 * 1024 * 1024;
constexpr int fatal_status = 101;

AppContext make_context() {
  const AssetTable& assets = embedded_assets();
  const MainWindowConfig main_window;
  if (!assets.get(main_window.start_page)) throw std::runtime_error("the start page is missing from the assets");
  return AppContext{AppConfig{}, main_window, application_permissions(), &assets};
}

struct ContextJob {
  std::optional<AppContext> context;
  std::string error;
};

void* build_on_thread(void* argument) {
  auto& job = *static_cast<ContextJob*>(argument);
  // An exception leaving a thread's start function would terminate the process, so its text
  // travels back in the job.
  try {
    job.context = make_context();
  } catch (const std::exception& error) {
    job.error = error.what();
  }
  return nullptr;
}

[[noreturn]] void fatal(std::string_view message) {
  std::cerr << message << std::endl;
  std::exit(fatal_status);
}

}  // namespace

AppContext build_app_context() {
  ContextJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_stack_size);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, build_on_thread, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) fatal("unable to create thread with 8MiB stack");
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  if (!job.context) fatal("the generated application context failed during creation: " + job.error);
  return std::move(*job.context);
}

}  // namespace velumark
