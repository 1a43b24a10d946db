#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velumark {

/// A fresh folder under the system's temporary folder, removed with everything in it. Its path is
/// canonical, so paths built from it compare equal to the resolved paths the services report.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "velumark-test-XXXXXX").native();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = std::filesystem::canonical(name);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Writes the file, creating its missing parent folders first.
inline void write_text(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

/// Makes a FIFO, which blocks whoever opens it until someone opens its other end.
inline void make_fifo(const std::filesystem::path& file) {
  if (::mkfifo(file.c_str(), 0600) != 0) throw std::runtime_error("cannot make a FIFO");
}

/// Whether a FIFO is (still) at the path.
inline bool fifo_at(const std::filesystem::path& file) {
  return std::filesystem::is_fifo(std::filesystem::symlink_status(file));
}

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace velumark
