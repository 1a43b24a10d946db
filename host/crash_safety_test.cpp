// Kills the save loop (crash_save_loop_test_support.cpp) with SIGKILL at random points, many times over, and
// checks after each kill that the file holds one of the two versions whole, byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/common/scratch_folder_test_support.hpp"
#include "host/crash_save_versions_test_support.hpp"
#include "host/store/codec.hpp"
#include "host/window_state/state_json.hpp"

extern char** environ;

namespace velumark {
namespace {

namespace fs = std::filesystem;

constexpr int runs = 1000;
// About one save of a large file here, so kills land in every step of a save.
constexpr int longest_wait_us = 20000;

struct Kind {
  std::string name;  // the save loop's first argument
  fs::path folder;   // its second, below the scratch folder
  fs::path file;     // the saved file, below the scratch folder
  std::array<std::string, 2> versions;
};

// Names the case in test listings instead of dumping its megabytes.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

std::string config_bytes(int version) {
  return json_store_codec().serialize({{crash_save::config_key, crash_save::config_value(version)}}).value();
}

std::vector<Kind> kinds() {
  return {
      {"note", "home", "home/notes/2024-05-01 Large note.md", {crash_save::note_text(0), crash_save::note_text(1)}},
      {"config", "data", "data/config.json", {config_bytes(0), config_bytes(1)}},
      {"window-state",
       "state",
       "state/.window-state.json",
       {window_state_json(crash_save::window_cache(0)), window_state_json(crash_save::window_cache(1))}},
  };
}

// The save loop as a child process whose standard output the test reads.
class SaveLoop {
 public:
  SaveLoop(const std::string& kind, const fs::path& folder) {
    std::array<int, 2> pipe_ends{};
    if (::pipe(pipe_ends.data()) != 0) throw std::runtime_error("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    const std::string program = VELUMARK_CRASH_SAVE_LOOP;
    std::array<char*, 4> argv{const_cast<char*>(program.c_str()), const_cast<char*>(kind.c_str()),
                              const_cast<char*>(folder.c_str()), nullptr};
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    output_ = pipe_ends[0];
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
  }
  ~SaveLoop() {
    kill();
    ::close(output_);
  }
  SaveLoop(const SaveLoop&) = delete;
  SaveLoop& operator=(const SaveLoop&) = delete;

  /// Waits for the loop's "ready" line; false if it ended first.
  bool ready() {
    std::string line;
    char c = 0;
    while (line != "ready\n" && ::read(output_, &c, 1) == 1) line.push_back(c);
    return line == "ready\n";
  }

  /// Kills the loop and reaps it; true if it was still running, as a save loop must be.
  bool kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = 0;
  int output_ = -1;
};

// A killed save leaves its temporary file behind; cleared so a thousand runs do not fill the disk.
// True if there was one, that is if the kill cut a save short.
bool remove_temporary_files(const fs::path& folder) {
  bool found = false;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name.starts_with(".velumark-") && name.ends_with(".tmp")) found = fs::remove(entry.path()) || found;
  }
  return found;
}

class CrashSafety : public ::testing::TestWithParam<Kind> {};

TEST_P(CrashSafety, AKilledSaveLeavesTheOldOrTheNewContentsWhole) {
  const Kind& kind = GetParam();
  const ScratchFolder scratch;
  const fs::path file = scratch.path() / kind.file;
  write_text(file, kind.versions[0]);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> wait_us(0, longest_wait_us);
  int cut_short = 0;
  for (int run = 0; run < runs; ++run) {
    SaveLoop loop(kind.name, scratch.path() / kind.folder);
    ASSERT_TRUE(loop.ready()) << kind.name << ": the save loop ended before it was ready, run " << run;
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us(random)));
    ASSERT_TRUE(loop.kill()) << kind.name << ": the save loop ended by itself (a save failed), run " << run;
    const std::string contents = read_text(file);
    ASSERT_TRUE(contents == kind.versions[0] || contents == kind.versions[1])
        << kind.name << ": run " << run << " left " << contents.size() << " bytes that are neither version";
    cut_short += remove_temporary_files(file.parent_path()) ? 1 : 0;
  }
  std::cout << kind.name << ": " << cut_short << " of " << runs << " kills cut a save short\n";
}

INSTANTIATE_TEST_SUITE_P(SavedFiles, CrashSafety, ::testing::ValuesIn(kinds()), [](const auto& info) {
  return info.param.name == "window-state" ? "window_state" : info.param.name;
});

}  // namespace
}  // namespace velumark
