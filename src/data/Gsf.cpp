// libgsf's headers must come before any Qt header: GLib uses names Qt turns into macros.
#include <gsf/gsf-utils.h>

#include "data/Gsf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace quill::data {

namespace {

bool debugWanted() {
    const char* value = std::getenv("QUILLMARK_DEBUG");
    return value && *value && std::strcmp(value, "0") != 0;
}

void logHandler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    // Asked each time: messages are rare, and the setting may change while the program runs.
    if (!debugWanted()) return;
    const char* kind = (level & G_LOG_LEVEL_CRITICAL)  ? "critical"
                       : (level & G_LOG_LEVEL_WARNING) ? "warning"
                                                       : "note";
    std::fprintf(stderr, "quillmark: %s %s: %s\n", domain ? domain : "libgsf", kind, message ? message : "");
}

} // namespace

void InitGsf() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // Every domain the library logs under, and the unnamed one that some of its parts use
        // (no other library of the program logs there); errors, which abort, keep GLib's own
        // handling.
        for (const char* domain : {static_cast<const char*>(nullptr), "libgsf", "libgsf:msole", "libgsf:zip",
                                   "libgsf:tar", "libgsf:open_pkg"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK & ~G_LOG_LEVEL_ERROR), logHandler,
                              nullptr);
    });
}

} // namespace quill::data
