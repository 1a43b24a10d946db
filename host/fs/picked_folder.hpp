#pragma once

#include <string_view>

#include "host/fs/runtime_scope.hpp"

namespace velumark {

/// Lets the file operations reach a folder the user chose: the folder and its entries ("/*"), or
/// its whole subtree ("/**") when `recursive`; each once as chosen and once with the folder's
/// parent link-resolved, so it is matched whichever way it is reached.
void allow_picked_folder(RuntimeScope& runtime, std::string_view folder, bool recursive);

}  // namespace velumark
