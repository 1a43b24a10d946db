/*
 * Lets one process at a time own a data folder, decided by a lock on a file inside it. The owner
 * listens on a socket named after the folder, and a later start that finds the lock held asks
 * there for the window to be raised, then gives up its own start once answered. Until that happens
 * it keeps trying both the lock and the socket, so it can also take over from an owner that is
 * ending. If locking itself fails, the start goes ahead without it.
 */
#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>

namespace velumark {
namespace {

constexpr const char* lock_file = "instance.lock";
// Both messages must fit the 16-byte buffer in reads.
constexpr std::string_view raise_request = "raise\n";
constexpr std::string_view raised_answer = "ok\n";
constexpr int answer_timeout_ms = 5000;
constexpr std::chrono::milliseconds retry_pause{50};

void warn(const std::string& message) { std::cerr << "velumark: " << message << std::endl; }

// 64-bit FNV-1a, which gives every process the same name for the same folder; std::hash does not
// promise that. The cast keeps bytes above 127 from being sign-extended into the high bits.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash;
}

// An abstract socket: no file to go stale after a crash, and no path-length limit from a deep home folder.
// Both ends check that the other is this user's, since any user could take a name there.
sockaddr_un socket_address(const std::string& data_dir, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  char name[40];
  const int size =
      std::snprintf(name, sizeof name, "velumark-%016llx", static_cast<unsigned long long>(fnv1a(data_dir)));
  // Byte 0 of sun_path stays zero, which marks the name as abstract. The name is 9 characters plus
  // 16 hex digits, 25 in all, and the length must count exactly those, since trailing zeros would
  // be part of an abstract name.
  std::memcpy(address.sun_path + 1, name, static_cast<std::size_t>(size));
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(size));
  return address;
}

bool same_user(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

bool wait_readable(int fd, int timeout_ms) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, timeout_ms) == 1;
}

// Accepts only the exact text in one recv: "raise" without its newline is 5 bytes, not 6, and
// fails.
bool reads(int fd, std::string_view expected) {
  char buffer[16] = {};
  if (!wait_readable(fd, answer_timeout_ms)) return false;
  const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  return got == static_cast<ssize_t>(expected.size()) && std::string_view(buffer, expected.size()) == expected;
}

// MSG_NOSIGNAL turns a peer that has gone into a failed send instead of a SIGPIPE, which would end
// the process.
bool sends(int fd, std::string_view text) {
  return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

UniqueFd unix_socket() { return UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

UniqueFd listen_on(const std::string& data_dir) {
  UniqueFd listener = unix_socket();
  socklen_t length = 0;
  const sockaddr_un address = socket_address(data_dir, length);
  if (!listener.valid() || bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      listen(listener.get(), 4) != 0) {
    // Not fatal: the caller still holds the lock and runs, but later starts get no answer and
    // report that.
    warn("cannot listen for later starts over " + data_dir + ": " + std::strerror(errno));
    return UniqueFd(-1);
  }
  return listener;
}

// False when nobody answers yet: the first instance may still be starting, or ending.
bool ask_to_raise(const std::string& data_dir) {
  const UniqueFd connection = unix_socket();
  socklen_t length = 0;
  const sockaddr_un address = socket_address(data_dir, length);
  return connection.valid() && connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
         same_user(connection.get()) && sends(connection.get(), raise_request) &&
         reads(connection.get(), raised_answer);
}

// The folder is created first because canonical needs an existing path. Resolving links and ".."
// gives each spelling of one folder the same socket name.
std::string folder_of(const std::string& data_dir, std::error_code& error) {
  std::filesystem::create_directories(data_dir, error);
  if (error) return data_dir;
  return std::filesystem::canonical(data_dir, error).string();
}

// A lock that cannot be had at all must not keep the user from the notes: this start runs as the only one.
InstanceStart without_lock(const std::string& folder, const std::string& why) {
  warn("cannot lock " + folder + " for one instance (" + why + "): starting all the same");
  return {std::make_unique<FirstInstance>(UniqueFd(-1), UniqueFd(-1)), ""};
}

}  // namespace

FirstInstance::FirstInstance(UniqueFd lock, UniqueFd listener)
    : lock_(std::move(lock)), listener_(std::move(listener)), wake_(eventfd(0, EFD_CLOEXEC)) {}

FirstInstance::~FirstInstance() { stop_answering(); }

void FirstInstance::answer_later_starts(std::function<void()> raise) {
  if (!listener_.valid() || !wake_.valid() || answering_.joinable()) return;
  answering_ = std::thread([this, raise = std::move(raise)] { answer(raise); });
}

// The thread is joined before the listener closes, because it polls that descriptor. The eventfd
// is never read, so the wake-up stays visible even if the thread is busy with a connection. A
// second call finds nothing to join, so the destructor may follow an explicit stop.
void FirstInstance::stop_answering() {
  if (answering_.joinable()) {
    const std::uint64_t one = 1;
    (void)!write(wake_.get(), &one, sizeof one);
    answering_.join();
  }
  listener_.close();
}

void FirstInstance::answer(const std::function<void()>& raise) const {
  for (;;) {
    pollfd entries[] = {{listener_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    // After an interrupted poll both revents are still zero from the fresh entries, so the loop
    // simply waits again.
    if (poll(entries, 2, -1) < 0 && errno != EINTR) return;
    if ((entries[1].revents & POLLIN) != 0) return;
    if ((entries[0].revents & POLLIN) == 0) continue;
    const UniqueFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid() || !same_user(connection.get()) || !reads(connection.get(), raise_request)) continue;
    raise();
    (void)sends(connection.get(), raised_answer);
  }
}

InstanceStart start_instance(const std::string& data_dir, std::chrono::milliseconds wait) {
  std::error_code error;
  const std::string folder = folder_of(data_dir, error);
  // O_CLOEXEC keeps a child program from inheriting the descriptor and with it the lock. The file
  // may stay behind: the lock counts, not the file, and the kernel drops it when the process ends.
  UniqueFd lock(error ? -1 : open((folder + "/" + lock_file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.valid()) return without_lock(folder, error ? error.message() : std::strerror(errno));
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      return {std::make_unique<FirstInstance>(std::move(lock), listen_on(folder)), ""};
    }
    if (errno != EWOULDBLOCK) return without_lock(folder, std::strerror(errno));
    if (ask_to_raise(folder)) return {nullptr, ""};
    // Checked after a full round, so even a wait of zero tries the lock and the socket once.
    if (std::chrono::steady_clock::now() > deadline) {
      return {nullptr, "another instance runs over " + folder + " but does not answer"};
    }
    std::this_thread::sleep_for(retry_pause);
  }
}

}  // namespace velumark
