#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velumark {

/// The path a "file:" URL names on this machine (host empty or "localhost"), percent-decoded and
/// with its "." and ".." segments resolved as a URL resolves them; nothing for any other URL.
std::optional<std::string> file_url_path(std::string_view url);

}  // namespace velumark
