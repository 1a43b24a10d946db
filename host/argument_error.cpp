/*
 * Words a refused argument as one failure message that names the argument, the command and the
 * reason.
 */
#include "host/argument_error.hpp"

#include <string>

namespace velumark {

Failure argument_error(std::string_view argument, std::string_view operation, std::string_view reason) {
  return Failure{"invalid args `" + std::string(argument) + "` for command `" + std::string(operation) +
                 "`: " + std::string(reason)};
}

}  // namespace velumark
