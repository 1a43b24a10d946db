// Any pattern compiles and matches without a crash, and an escaped path matches itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/fs/glob.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string pattern = input.ConsumeRandomLengthString(256);
  const std::string path = input.ConsumeRemainingBytesAsString();
  static_cast<void>(velumark::Glob(pattern).matches(path));
  if (!velumark::Glob(velumark::glob_escape(path)).matches(path)) std::abort();
  return 0;
}
