// Faults injected under each writer of the host: the temporary file's write fails, the rename
// over the target fails, the disk fills up, the file is one the user may not write. Each time the
// old contents survive whole, no temporary file stays behind, and the operation answers with the
// failure's text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "host/common/file_size_limit_test_support.hpp"
#include "host/common/unique_fd.hpp"
#include "host/common/unprivileged_user_test_support.hpp"
#include "host/fs/fs_test_support.hpp"
#include "host/store/store_test_support.hpp"
#include "host/window_state/state_file.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

// A tmpfs of a few pages mounted over a folder for one test: a disk that really fills up.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder);
    error_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0 ? 0 : errno;
  }
  ~SmallDisk() {
    if (error_ == 0) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  /// 0, or why the tmpfs could not be mounted (no privilege in this sandbox).
  [[nodiscard]] int error() const { return error_; }

 private:
  fs::path folder_;
  int error_;
};

// Marks a file immutable for one test, so that even root cannot rename over it.
class ImmutableFile {
 public:
  explicit ImmutableFile(const fs::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    int flags = 0;
    if (!fd_.valid() || ::ioctl(fd_.get(), FS_IOC_GETFLAGS, &flags) != 0) {
      error_ = errno;
      return;
    }
    flags |= FS_IMMUTABLE_FL;
    error_ = ::ioctl(fd_.get(), FS_IOC_SETFLAGS, &flags) == 0 ? 0 : errno;
  }
  ~ImmutableFile() {
    int flags = 0;
    if (error_ != 0 || ::ioctl(fd_.get(), FS_IOC_GETFLAGS, &flags) != 0) return;
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd_.get(), FS_IOC_SETFLAGS, &flags);
  }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;

  [[nodiscard]] int error() const { return error_; }

 private:
  UniqueFd fd_;
  int error_ = 0;
};

enum class Fault { write_fails, rename_fails, disk_full, read_only };

// The new contents: larger than the size limit and than the small disk.
const std::string large_text(128 * 1024, 'n');

// One writer of the host, saving `large_text` in its own way into a folder.
struct Writer {
  std::string name;
  std::string file_name;
  std::string old_contents;
  std::function<Result<std::monostate>(const fs::path& folder)> save;
  // The failure text, with "<temp>" for the temporary file's random name.
  std::function<std::string(const fs::path& file, Fault fault)> failure;
};

// The path as the page's header carries it; scratch paths hold no other character to encode.
std::string path_header(const fs::path& file) {
  std::string header;
  for (const char c : file.native()) {
    if (c == ' ') {
      header += "%20";
    } else if (c == '/') {
      header += "%2F";
    } else {
      header += c;
    }
  }
  return header;
}

Result<std::monostate> done_or_failure(bool ok, const std::string& error) {
  if (!ok) return Failure{error};
  return std::monostate{};
}

std::string reason(Fault fault) {
  switch (fault) {
    case Fault::write_fails:
      return "File too large";
    case Fault::rename_fails:
      return "Operation not permitted";
    case Fault::read_only:
      return "Permission denied";
    case Fault::disk_full:
      break;
  }
  return "No space left on device";
}

std::vector<Writer> writers() {
  return {
      {"write_text_file", "2024-05-01 Note.md", "the old note",
       [](const fs::path& folder) {
         // The folder stands in for HOME, so the scope lets the write through.
         UserDirs dirs;
         dirs.home_dir = folder.native();
         const RuntimeScope runtime;
         const auto service = fs_service(runtime, dirs);
         const std::string path = path_header(folder / "2024-05-01 Note.md");
         const HostRequest request{.operation = "fs.write_text_file",
                                   .headers = {{"content-type", "application/octet-stream"}, {"path", path}},
                                   .body = {large_text.begin(), large_text.end()},
                                   .source = {.window_label = "main", .shell_page = true}};
         const auto outcome = service.operations.at("write_text_file")(request, fs_test::home_scope());
         return done_or_failure(outcome.ok(), outcome.ok() ? "" : outcome.error());
       },
       [](const fs::path& file, Fault fault) {
         const bool refused = fault == Fault::rename_fails || fault == Fault::read_only;
         const std::string what = refused ? "failed to open file at path: " : "failed to write bytes to file at path: ";
         return what + file.native() + " with error: " + reason(fault);
       }},
      {"store save", "config.json", R"({"old": true})",
       [](const fs::path& folder) {
         testing::RecordingSink events;
         OpenStores stores(folder.native(), events);
         const auto service = store_service(stores);
         const auto call = [&service](const std::string& operation, const nlohmann::json& arguments) {
           const std::string body = arguments.dump();
           const HostRequest request{.operation = "store." + operation,
                                     .headers = {},
                                     .body = {body.begin(), body.end()},
                                     .source = {.window_label = "main", .shell_page = true}};
           return service.operations.at(operation)(request, FileScope{});
         };
         const auto loaded = call("load", {{"path", "config.json"}, {"options", {{"autoSave", false}}}});
         if (!loaded.ok()) return done_or_failure(false, loaded.error());
         const auto rid = nlohmann::json::parse(loaded.value().body);
         const auto set = call("set", {{"rid", rid}, {"key", "lastFolderPath"}, {"value", large_text}});
         if (!set.ok()) return done_or_failure(false, set.error());
         const auto saved = call("save", {{"rid", rid}});
         return done_or_failure(saved.ok(), saved.ok() ? "" : saved.error());
       },
       [](const fs::path& file, Fault fault) {
         if (fault == Fault::rename_fails || fault == Fault::read_only) {
           return "cannot replace \"" + file.native() + "\": " + reason(fault);
         }
         return "cannot write \"" + (file.parent_path() / "<temp>").native() + "\": " + reason(fault);
       }},
      {"window-state writer", ".window-state.json", "{}",
       [](const fs::path& folder) {
         return write_window_state_file(folder, {{large_text, SavedWindowState{.width = 800, .height = 600}}});
       },
       [](const fs::path& file, Fault fault) {
         if (fault == Fault::rename_fails || fault == Fault::read_only) {
           return "failed to replace " + file.native() + ": " + reason(fault);
         }
         return "failed to write " + (file.parent_path() / "<temp>").native() + ": " + reason(fault);
       }},
  };
}

std::string without_temp_name(const std::string& text) {
  static const std::regex temp_name(R"(/\.velumark-[0-9a-f]{16}\.tmp)");
  return std::regex_replace(text, temp_name, "/<temp>");
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

// The file becomes the user's and read-only, in a folder of the user's that takes new entries.
void make_read_only_for(const UnprivilegedUser& user, const fs::path& scratch, const fs::path& file) {
  fs::permissions(scratch, fs::perms(0755));
  ASSERT_EQ(::chown(file.parent_path().c_str(), user.uid(), user.gid()), 0);
  ASSERT_EQ(::chown(file.c_str(), user.uid(), user.gid()), 0);
  fs::permissions(file, fs::perms(0444));
}

// Saves with every writer under the fault and checks what each leaves and answers.
void expect_old_contents_kept(Fault fault) {
  for (const auto& writer : writers()) {
    const ScratchFolder scratch;
    const fs::path folder = scratch.path() / "saved";
    std::optional<SmallDisk> disk;
    if (fault == Fault::disk_full && disk.emplace(folder).error() != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk->error());
    }
    const fs::path file = folder / writer.file_name;
    write_text(file, writer.old_contents);
    std::optional<ImmutableFile> immutable;
    if (fault == Fault::rename_fails && immutable.emplace(file).error() != 0) {
      GTEST_SKIP() << "cannot mark a file immutable here: " << std::strerror(immutable->error());
    }

    const UnprivilegedUser user;
    if (fault == Fault::read_only) make_read_only_for(user, scratch.path(), file);

    const auto answer = [&] {
      const auto save = [&] {
        const auto outcome = writer.save(folder);
        return outcome.ok() ? std::string("saved") : outcome.error();
      };
      if (fault == Fault::read_only) return user.run(save);
      if (fault != Fault::write_fails) return save();
      const FileSizeLimit limit(1024);
      return save();
    }();

    EXPECT_EQ(without_temp_name(answer), writer.failure(file, fault)) << writer.name;
    EXPECT_EQ(read_text(file), writer.old_contents) << writer.name;
    EXPECT_EQ(names_in(folder), std::vector<std::string>{writer.file_name}) << writer.name;
  }
}

TEST(SaveFailure, AFailedWriteOfTheTemporaryFileKeepsTheOldContents) { expect_old_contents_kept(Fault::write_fails); }

TEST(SaveFailure, AFailedRenameKeepsTheOldContents) { expect_old_contents_kept(Fault::rename_fails); }

TEST(SaveFailure, AFullDiskKeepsTheOldContents) { expect_old_contents_kept(Fault::disk_full); }

TEST(SaveFailure, AFileTheUserMayNotWriteIsRefusedAndKept) { expect_old_contents_kept(Fault::read_only); }

}  // namespace
}  // namespace velumark
