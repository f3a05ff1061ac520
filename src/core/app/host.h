#pragma once
// The system the program runs on, as its rules need to know it. The platform gives it; core
// never asks the compiler.

namespace tovrin {

enum class Host { windows, linux };

}  // namespace tovrin
