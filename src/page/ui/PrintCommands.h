#pragma once
// The main window's Print, Preview and Export PDF commands, with their message boxes. The
// order of checks and the job itself are the engine's (page/PrintJob.h); this only shows them.

#include <QString>
#include <functional>

class QWidget;

namespace quill::project {
class TProjectDocument;
}

namespace quill::page {

class TFM_Print;
class TFM_Preview;

// Print: "No printer be found! " when there is none, the dialog, the datasheet and bar-width
// checks, then the job on the chosen printer (a failure is shown in an error box). "Page
// &Setup" in the dialog calls `pageSetup`.
void PrintCommand(QWidget* parent, TFM_Print& dialog, project::TProjectDocument& doc,
                  const std::function<void()>& pageSetup);
// Preview: the dialog (as "Preview"), the datasheet check, then the preview window.
void PreviewCommand(QWidget* parent, TFM_Print& dialog, TFM_Preview& preview, project::TProjectDocument& doc,
                    const std::function<void()>& pageSetup);

// The job with the page info's current range (the print dialog's last choices) as a PDF at
// `path`, written through a temporary file in the same folder and renamed over `path` only when
// complete. False with `error` set when it fails; the project is not touched either way.
bool ExportPdf(project::TProjectDocument& doc, const QString& path, QString* error, int firstSlot = 0);

} // namespace quill::page
