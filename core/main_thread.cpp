#include "core/main_thread.hpp"

#include <cassert>
#include <thread>

namespace velumark {
namespace {

// Static objects are built before main() runs, on the thread that started the process.
const std::thread::id main_thread = std::this_thread::get_id();

}  // namespace

bool on_main_thread() { return std::this_thread::get_id() == main_thread; }

void assert_main_thread() { assert(on_main_thread()); }

}  // namespace velumark
