#pragma once
// libgsf, the compound-file library, started once for the whole program. Its GLib messages about
// damaged files go to our own log handler: the reader's exception already says what went wrong,
// so they are dropped unless QUILLMARK_DEBUG is set to a value other than 0, and then written to
// standard error with the library's domain in front.

namespace quill::data {

// Safe to call from any reader or writer before its first libgsf call; does its work once.
void InitGsf();

} // namespace quill::data
