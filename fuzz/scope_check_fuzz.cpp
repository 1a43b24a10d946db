// The file scope over a fake HOME: a path argument with a ".." component is refused before the
// file system sees it, and what the check lets through lies in HOME or in a picked folder once
// every link is followed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_home.hpp"
#include "host/fs/path_argument.hpp"
#include "host/fs/path_check.hpp"
#include "host/fs/picked_folder.hpp"
#include "host/fs/runtime_scope.hpp"
#include "shell/permission_set.hpp"

namespace {

namespace fs = std::filesystem;
using velumark::fuzzing::within;

const velumark::fuzzing::FuzzHome& fuzz_home() {
  static const velumark::fuzzing::FuzzHome home;
  return home;
}

velumark::UserDirs home_only(const fs::path& home) {
  velumark::UserDirs dirs;
  dirs.home_dir = home.native();
  return dirs;
}

// What the check may let through: HOME and below, the picked folder, and its children or, when
// picked recursively, everything below it.
bool in_scope(const fs::path& resolved, bool picked, bool recursive) {
  const auto& home = fuzz_home();
  if (within(resolved, home.home())) return true;
  if (!picked || !within(resolved, home.picked())) return false;
  const auto below = resolved.lexically_relative(home.picked());
  return recursive || std::distance(below.begin(), below.end()) <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto& home = fuzz_home();
  const bool picked = input.ConsumeBool();
  const bool recursive = input.ConsumeBool();
  const std::string prefixes[] = {"", home.home().native() + "/", home.picked().native() + "/",
                                  home.outside().native() + "/", "file://" + home.home().native() + "/"};
  const std::string text = input.PickValueInArray(prefixes) + input.ConsumeRemainingBytesAsString();

  const auto argument = velumark::read_path_argument(text);
  if (!argument.ok()) return 0;
  if (velumark::fuzzing::has_parent_component(argument.value())) std::abort();

  velumark::RuntimeScope runtime;
  if (picked) velumark::allow_picked_folder(runtime, home.picked().native(), recursive);
  const velumark::UserDirs dirs = home_only(home.home());
  const velumark::PathCheck check(runtime, dirs);
  if (!check.check(argument.value(), velumark::application_permissions().fs_scope).ok()) return 0;

  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(argument.value(), error), error);
  if (error) return 0;
  if (!in_scope(resolved, picked, recursive)) std::abort();
  return 0;
}
