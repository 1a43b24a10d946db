/*
 * Words a malformed argument as a Failure, copying the three views into one new message.
 */
#include "host/common/invalid_args.hpp"

#include <string>

namespace velumark {

Failure invalid_args(std::string_view argument, std::string_view operation, std::string_view reason) {
  return Failure{"invalid args `" + std::string(argument) + "` for command `" + std::string(operation) +
                 "`: " + std::string(reason)};
}

}  // namespace velumark
