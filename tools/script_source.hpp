#pragma once

#include <string>
#include <string_view>

namespace velumark::tools {

/// The script's policy source: "'sha256-" + Base64 of SHA-256 over the text with CR LF as LF + "'".
std::string script_source_digest(std::string_view script);

}  // namespace velumark::tools
