/*
 * Checks the SHA-256 function against published digests first, then the script digest built on
 * that hash. If both tests fail, the hash is the place to look first.
 */
#include "tools/script_source.hpp"

#include <gtest/gtest.h>

#include "tools/sha256.hpp"

namespace velumark::tools {
namespace {

// Writes the high four bits of each byte before the low four, so 0xba becomes "ba".
std::string hex(const std::array<std::uint8_t, 32>& digest) {
  std::string out;
  for (const auto byte : digest) {
    constexpr std::string_view digits = "0123456789abcdef";
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 15]);
  }
  return out;
}

// The lengths matter: nothing, a part of one block, 56 bytes, whose padding spills into a second
// 64-byte block, and a million bytes over many blocks.
TEST(Sha256, MatchesTheStandardVectors) {
  EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(hex(sha256(std::string(1000000, 'a'))), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(ScriptSource, IsTheBase64DigestOfTheTextWithUnixLineEnds) {
  EXPECT_EQ(script_source_digest("alert('Hello, world.');"), "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='");
  EXPECT_EQ(script_source_digest("a();\r\nb();\r\n"), script_source_digest("a();\nb();\n"));
  // A carriage return without a line feed is not dropped, so it still changes the digest.
  EXPECT_NE(script_source_digest("a();\rb();"), script_source_digest("a();b();"));
}

}  // namespace
}  // namespace velumark::tools
