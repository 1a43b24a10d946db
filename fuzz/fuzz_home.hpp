#pragma once

#include <filesystem>
#include <string>

#include "host/common/scratch_folder_test_support.hpp"

namespace velumark::fuzzing {

// An "outside" folder beside the fake HOME: the scope never grants it unless a folder in it was
// picked. Links lead from one to the other, and one dangles.
/// A throw-away fake HOME with a few entries, and a folder outside it; removed at exit.
class FuzzHome {
 public:
  FuzzHome() {
    namespace fs = std::filesystem;
    fs::create_directories(home() / "notes" / "deep");
    fs::create_directories(home() / ".hidden");
    fs::create_directories(outside() / "picked" / "sub");
    fs::create_directories(data());
    fs::create_symlink(outside(), home() / "out");
    fs::create_symlink(outside() / "missing", home() / "dangling");
    fs::create_symlink(home() / "notes", outside() / "back");
  }

  [[nodiscard]] const std::filesystem::path& root() const { return root_.path(); }
  [[nodiscard]] std::filesystem::path home() const { return root() / "home"; }
  [[nodiscard]] std::filesystem::path outside() const { return root() / "outside"; }
  [[nodiscard]] std::filesystem::path picked() const { return outside() / "picked"; }
  [[nodiscard]] std::filesystem::path data() const { return root() / "data"; }

 private:
  ScratchFolder root_;
};

/// Whether `path` is `folder` or lies below it, component by component.
inline bool within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (const auto& part : folder) {
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  return true;
}

/// Whether any "/"-separated component of `path` is "..".
inline bool has_parent_component(const std::string& path) {
  for (const auto& part : std::filesystem::path(path)) {
    if (part == "..") return true;
  }
  return false;
}

}  // namespace velumark::fuzzing
