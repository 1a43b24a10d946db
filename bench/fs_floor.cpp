// The floor for listing a notes folder: readdir, then stat of every entry, as the host does.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <folder>\n";
    return 2;
  }
  const std::string folder = argv[1];
  const auto start = std::chrono::steady_clock::now();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    std::cerr << "cannot open " << folder << '\n';
    return 1;
  }
  std::size_t files = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    if (stat((folder + "/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) ++files;
  }
  closedir(dir);
  const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // One line for the caller: files seen, then milliseconds.
  std::cout << files << ' ' << elapsed << '\n';
  return 0;
}
