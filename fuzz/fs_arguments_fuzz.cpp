// The named arguments of the file operations, and the headers of write_text_file: any body or
// header is read or refused with a message, and no path that comes out has a ".." component.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_home.hpp"
#include "host/fs/arguments.hpp"
#include "host/fs/write_request.hpp"

namespace {

// Fixed folders, so that an input gives the same paths on any machine.
velumark::UserDirs some_dirs() {
  velumark::UserDirs dirs;
  dirs.home_dir = "/home/fuzz";
  dirs.app_data_dir = "/home/fuzz/.local/share/app.velumark";
  dirs.temp_dir = "/tmp";
  return dirs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static const velumark::UserDirs dirs = some_dirs();
  // The first choice drawn picks the operation, so each input exercises one of the two readers.
  const bool write = input.ConsumeBool();
  velumark::HostRequest request{.operation = write ? "fs.write_text_file" : "fs.read_dir",
                                .headers = {},
                                .body = {},
                                .source = {.window_label = "main", .shell_page = true}};
  // The path header is always present here, while the other two are sometimes left out, so that
  // their absence is tried as well as odd values.
  if (write) {
    request.headers["path"] = input.ConsumeRandomLengthString(256);
    if (input.ConsumeBool()) request.headers["options"] = input.ConsumeRandomLengthString(256);
    if (input.ConsumeBool()) request.headers["content-type"] = input.ConsumeRandomLengthString(64);
  }
  // Whatever the headers did not use becomes the body, which may be empty.
  const std::string body = input.ConsumeRemainingBytesAsString();
  request.body.assign(body.begin(), body.end());

  if (write) {
    const auto target = velumark::read_write_target(request, dirs);
    // A refusal is a fine outcome; only an accepted path that still holds ".." stops the run.
    if (target.ok() && velumark::fuzzing::has_parent_component(target.value().path.native())) std::abort();
    // The result is dropped, as this call is made only to see that the parsing survives any body.
    if (velumark::has_json_body(request)) static_cast<void>(velumark::json_byte_array(request.body));
    return 0;
  }
  // The read operation takes its arguments from a request without headers, and its path is held to
  // the same rule.
  const auto arguments = velumark::read_fs_arguments(request, dirs);
  if (arguments.ok() && velumark::fuzzing::has_parent_component(arguments.value().path.native())) std::abort();
  return 0;
}
