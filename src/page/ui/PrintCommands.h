#pragma once
// The main window's Print, Preview and Export PDF commands, with their message boxes. The
// order of checks and the job itself are the engine's (page/PrintJob.h); this only shows them.

#include "page/Prompts.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace quill::draw {
class TBaseCanvas;
}

namespace quill::project {
class TProjectDocument;
}

namespace quill::page {

class TFM_Print;
class TFM_Preview;

// Puts the questions of a label's prompted objects to the user: the prompt dialog, unless a
// test put its own asker here. On OK each field's Value holds its answer; false on Cancel.
using TPromptHook = std::function<bool(QWidget* parent, std::vector<TPromptField>& fields)>;
TPromptHook& PromptHook();
// The answers of this run by hint words, offered again when the same hint is asked next.
TPromptAnswers& RememberedAnswers();
// Before a job: asks every distinct hint of `design` once, then judges the answers as the
// pre-print check judges datasheet values (a warning with Yes and No). True with `answers` to
// go on; true at once when nothing is prompted; false to stop the job.
bool AskPrompts(QWidget* parent, draw::TBaseCanvas& design, TPromptAnswers& answers);

// Print: "No printer be found! " when there is none, the dialog, the datasheet and bar-width
// checks, the prompted values (AskPrompts), then the job on the chosen printer (a failure is shown in an
// error box). "Page &Setup" in the dialog calls `pageSetup`.
void PrintCommand(QWidget* parent, TFM_Print& dialog, project::TProjectDocument& doc,
                  const std::function<void()>& pageSetup);
// Preview: the dialog (as "Preview"), the datasheet check, the prompted values, then the
// preview window.
void PreviewCommand(QWidget* parent, TFM_Print& dialog, TFM_Preview& preview, project::TProjectDocument& doc,
                    const std::function<void()>& pageSetup);

// The job with the page info's current range (the print dialog's last choices) as a PDF at
// `path`, written through a temporary file in the same folder and renamed over `path` only when
// complete, with `answers` in the prompted objects. False with `error` set when it fails; the
// project is not touched either way.
bool ExportPdf(project::TProjectDocument& doc, const QString& path, QString* error, int firstSlot = 0,
               const TPromptAnswers& answers = {});

} // namespace quill::page
