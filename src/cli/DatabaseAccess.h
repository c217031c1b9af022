#pragma once
// Projects as the batch tool opens them. A query's password comes from the environment, never from
// the project, and a job that needs the query's records refuses when they could not be read.

#include "project/ProjectFile.h"

namespace quill::cli {

// The environment variable the batch tool reads a database password from.
inline constexpr const char* kDbPasswordVariable = "QUILLMARK_DB_PASSWORD";

// Lets the project's query take its password from QUILLMARK_DB_PASSWORD; call before opening.
void UseEnvironmentPassword(project::TProjectDocument& doc);

// Opens `path` into `doc` as the window's Open does, the query's password from the environment; a
// missing file or a refusal ends the command with status 2 and the program's message.
void OpenProjectForCommand(project::TProjectDocument& doc, const QString& path);

// Ends the command with status 2 when the project is in query mode but its query could not be
// run; the message is the database's, with a hint about the password variable when none was given.
void RequireQueryRecords(project::TProjectDocument& doc);

} // namespace quill::cli
