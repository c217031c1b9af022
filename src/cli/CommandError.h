#pragma once
// A refusal that ends a batch command with its exit status and one line of explanation.

#include <string>

namespace quill::cli {

struct CommandError {
    int status;
    std::string message;
};

[[noreturn]] inline void fail(int status, std::string message) { throw CommandError{status, std::move(message)}; }

} // namespace quill::cli
