// The floor for listing a notes folder: readdir, then stat of every entry, as the host does; given a file too
// (the folder's cached search index), it then reads that file whole, as a reopen reads its cache.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

std::optional<std::size_t> count_files(const std::string& folder) {
  const std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  std::size_t files = 0;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    if (stat((folder + "/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) ++files;
  }
  return files;
}

std::optional<std::vector<char>> read_whole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: " << argv[0] << " <folder> [<file>]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const auto start = std::chrono::steady_clock::now();
  const auto files = count_files(folder);
  if (!files) {
    std::cerr << "cannot open " << folder << '\n';
    return 1;
  }
  std::size_t bytes = 0;
  if (argc == 3) {
    const auto read = read_whole(argv[2]);
    if (!read) {
      std::cerr << "cannot read " << argv[2] << '\n';
      return 1;
    }
    bytes = read->size();
  }
  const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // One line for the caller: files seen, bytes read, then milliseconds.
  std::cout << *files << ' ' << bytes << ' ' << elapsed << '\n';
  return 0;
}
