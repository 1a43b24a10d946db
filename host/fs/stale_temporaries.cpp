/*
 * Sweeps a folder for leftover temporary files: an entry must pass the name check and then the
 * type and age check before it is unlinked. The checks and the removal go through the open
 * folder's descriptor, so they act on the folder that was opened even if its path is renamed
 * meanwhile. Failures are passed over in silence.
 */
#include "host/fs/stale_temporaries.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string_view>

namespace velumark {
namespace {

constexpr std::string_view prefix = ".velumark-";
constexpr std::string_view suffix = ".tmp";
constexpr std::size_t hex_digits = 16;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool is_stale(int folder, const char* name) {
  struct stat status {};
  if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) return false;
  // A modification time in the future gives a negative age, which is not stale.
  return std::time(nullptr) - status.st_mtime >= stale_temporary_age.count();
}

}  // namespace

bool is_temporary_name(std::string_view name) {
  // With the length fixed at 10 + 16 + 4 = 30, prefix and suffix cannot overlap and the substr
  // below stays in range.
  if (name.size() != prefix.size() + hex_digits + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  const auto digits = name.substr(prefix.size(), hex_digits);
  return std::all_of(digits.begin(), digits.end(), is_hex);
}

void remove_if_stale_temporary(int folder, const char* name) {
  if (is_temporary_name(name) && is_stale(folder, name)) ::unlinkat(folder, name, 0);
}

void remove_stale_temporaries(const std::filesystem::path& folder) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return;
  const int fd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) remove_if_stale_temporary(fd, entry->d_name);
}

}  // namespace velumark
