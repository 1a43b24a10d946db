#pragma once

#include <functional>

namespace velumark {

/// Queues work for the main thread; safe from any thread.
using PostToMain = std::function<void(std::function<void()>)>;

}  // namespace velumark
