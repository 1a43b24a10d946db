// Paths far longer than the system takes, made of a short piece repeated, through the path argument
// and the scope check over a fake HOME: a path argument is never longer than the system takes, a
// path it takes is never refused for its length, and what the check lets through lies in HOME.
// A check whose cost grew faster than the length would pass the run's time or memory bound.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_home.hpp"
#include "host/fs/canonical_path.hpp"
#include "host/fs/path_argument.hpp"
#include "host/fs/path_check.hpp"
#include "host/fs/runtime_scope.hpp"
#include "shell/permission_set.hpp"

namespace {

namespace fs = std::filesystem;

const velumark::fuzzing::FuzzHome& fuzz_home() {
  static const velumark::fuzzing::FuzzHome home;
  return home;
}

const velumark::PathCheck& path_check() {
  static const velumark::RuntimeScope runtime;
  static const velumark::UserDirs dirs = [] {
    velumark::UserDirs home_only;
    home_only.home_dir = fuzz_home().home().native();
    return home_only;
  }();
  static const velumark::PathCheck check(runtime, dirs);
  return check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto& home = fuzz_home();
  const std::string prefixes[] = {home.home().native() + "/", (home.home() / "notes").native() + "/",
                                  (home.home() / "dangling").native() + "/", home.outside().native() + "/", ""};
  const std::size_t repeats = input.ConsumeIntegralInRange<std::size_t>(1, 4 * PATH_MAX);
  const std::string piece = input.ConsumeRandomLengthString(16);
  std::string text = input.PickValueInArray(prefixes);
  for (std::size_t i = 0; i < repeats && text.size() < 4 * PATH_MAX; ++i) text += piece;
  text += input.ConsumeRemainingBytesAsString();

  // Straight to the check too, as a path joined to its base directory reaches it.
  const auto resolved = velumark::canonical_path(text);
  std::error_code error;
  if (resolved && fs::absolute(text, error).native().size() >= PATH_MAX) std::abort();

  const auto argument = velumark::read_path_argument(text);
  if (!argument.ok()) {
    const bool plain = text.find(':') == std::string::npos && !velumark::fuzzing::has_parent_component(text) &&
                       text.find('\0') == std::string::npos;
    if (plain && text.size() < PATH_MAX) std::abort();
    return 0;
  }
  if (argument.value().size() >= PATH_MAX) std::abort();
  if (!path_check().check(argument.value(), velumark::application_permissions().fs_scope).ok()) return 0;
  const fs::path normal = fs::weakly_canonical(fs::absolute(argument.value(), error), error);
  if (!error && !velumark::fuzzing::within(normal, home.home())) std::abort();
  return 0;
}
