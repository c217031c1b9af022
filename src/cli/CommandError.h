#pragma once
// A refusal that ends a batch command with its exit status and one line of explanation, and the
// option reader that raises it.

#include <QString>
#include <string>

namespace quill::cli {

struct CommandError {
    int status;
    std::string message;
};

[[noreturn]] inline void fail(int status, std::string message) {
    throw CommandError{status, std::move(message)};
}

// The whole number an option takes, within [low, high]; anything else ends the command with status 1.
inline int parseWholeNumber(const QString& option, const QString& value, int low, int high) {
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || v < low || v > high)
        fail(1, option.toStdString() + " takes a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not '" + value.toStdString() + "'");
    return v;
}

} // namespace quill::cli
