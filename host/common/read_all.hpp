#pragma once

#include <string>

namespace velumark {

/// Appends what `fd` holds from where it stands to its end, through interruptions; 0 or the error number.
int read_all(int fd, std::string& bytes);

}  // namespace velumark
