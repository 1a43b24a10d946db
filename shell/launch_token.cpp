/*
 * Creates the launch token and compares a given token with the expected one.
 */
#include "shell/launch_token.hpp"

#include <random>

namespace velumark {

std::string make_launch_token() {
  std::random_device source;
  constexpr std::string_view digits = "0123456789abcdef";
  std::string token;
  // Eight 32-bit words of eight hex digits each make 64 characters. The lowest nibble goes first,
  // so 0x1234ABCD is appended as "dcba4321".
  for (int i = 0; i < 8; ++i) {
    auto word = source();
    for (int nibble = 0; nibble < 8; ++nibble, word >>= 4) token.push_back(digits[word & 0xF]);
  }
  return token;
}

bool same_token(std::string_view expected, std::string_view given) {
  if (expected.size() != given.size()) return false;
  unsigned char difference = 0;
  // Differences are collected without an early exit; only unequal lengths return sooner.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return difference == 0;
}

}  // namespace velumark
