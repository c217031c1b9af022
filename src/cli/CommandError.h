#pragma once
// A refusal that ends a batch command with its exit status and one line of explanation, and the
// option reader that raises it.

#include <QString>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace quill::cli {

// Messages are written as UTF-8.
inline std::string utf8(const QString& s) {
    return s.toStdString();
}

struct CommandError {
    int status;
    std::string message;
};

[[noreturn]] inline void fail(int status, std::string message) {
    throw CommandError{status, std::move(message)};
}

// Runs a command's body; a refusal ends it with its status, any other error with status 1, each
// with one line on `err`.
inline int RunGuarded(std::ostream& err, const std::function<int()>& body) {
    try {
        return body();
    } catch (const CommandError& e) {
        err << "quillmark-batch: " << e.message << '\n';
        return e.status;
    } catch (const std::bad_alloc&) {
        err << "quillmark-batch: there is not enough memory to finish the command\n";
        return 1;
    } catch (const std::exception& e) {
        err << "quillmark-batch: " << e.what() << '\n';
        return 1;
    }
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
