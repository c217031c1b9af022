/*
 * Runs the Print and Preview commands by giving the engine's RunPrintCommand a set of message-box
 * and dialog callbacks. It then asks the label's prompted values and either runs the print job or
 * opens the preview window; ExportPdf writes the same job as a PDF. The prompt asker and the
 * remembered answers are function-local statics, so every command shares them for the whole run.
 */
#include "page/ui/PrintCommands.h"

#include "page/PrintJob.h"
#include "page/ui/PreviewWindow.h"
#include "page/ui/PrintDialog.h"
#include "page/ui/PromptDialog.h"
#include "project/ProjectFile.h"
#include "project/SafeSave.h"

#include <QFile>
#include <QMessageBox>

namespace quill::page {

namespace {

// The lambdas hold the dialog and the document by reference, so the returned callbacks are usable
// only while both live; here they are used within a single RunPrintCommand call.
TPrintCommandUi boxes(QWidget* parent, TFM_Print& dialog, project::TProjectDocument& doc,
                      const std::function<void()>& pageSetup) {
    TPrintCommandUi ui;
    ui.Inform = [parent](const QString& text) {
        QMessageBox::information(parent, QStringLiteral("Information"), text);
    };
    ui.Warn = [parent](const QString& text) {
        QMessageBox::warning(parent, QStringLiteral("Warning"), text);
    };
    ui.Confirm = [parent](const QString& text) {
        return QMessageBox::warning(parent, QStringLiteral("Warning"), text,
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    ui.ShowDialog = [&dialog, &doc](bool preview) { return dialog.RunFor(doc, preview); };
    ui.PageSetup = pageSetup;
    return ui;
}

} // namespace

TPromptHook& PromptHook() {
    // The hook starts as the prompt dialog's Ask; a test can assign another asker through the
    // returned reference.
    static TPromptHook hook = &TFM_Prompt::Ask;
    return hook;
}

TPromptAnswers& RememberedAnswers() {
    static TPromptAnswers remembered;
    return remembered;
}

bool AskPrompts(QWidget* parent, draw::TBaseCanvas& design, TPromptAnswers& answers) {
    return AskPromptAnswers(
        design, answers, RememberedAnswers(),
        [parent](std::vector<TPromptField>& fields) { return PromptHook() && PromptHook()(parent, fields); },
        [parent](const QString& text) {
            return QMessageBox::warning(parent, QStringLiteral("Warning"), text,
                                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        });
}

void PrintCommand(QWidget* parent, TFM_Print& dialog, project::TProjectDocument& doc,
                  const std::function<void()>& pageSetup) {
    if (RunPrintCommand(doc.Canvas, doc.Datasheet, false, boxes(parent, dialog, doc, pageSetup)) != pcGo)
        return;
    TJobOptions options;
    if (!AskPrompts(parent, doc.Canvas, options.PromptAnswers)) return;
    // The dialog's start slot counts from 1 and the job's FirstSlot from 0, so slot 1 becomes
    // FirstSlot 0.
    options.FirstSlot = dialog.StartSlot() - 1;
    try {
        RunPrintJob(doc.Canvas, doc.PageInfo, doc.Datasheet, options);
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, QStringLiteral("Error"), QString::fromStdString(e.what()));
    }
}

void PreviewCommand(QWidget* parent, TFM_Print& dialog, TFM_Preview& preview, project::TProjectDocument& doc,
                    const std::function<void()>& pageSetup) {
    if (RunPrintCommand(doc.Canvas, doc.Datasheet, true, boxes(parent, dialog, doc, pageSetup)) != pcGo)
        return;
    TPromptAnswers answers;
    if (!AskPrompts(parent, doc.Canvas, answers)) return;
    preview.PageSetup = pageSetup;
    preview.ShowJob(doc, dialog.StartSlot() - 1, answers);
}

bool ExportPdf(project::TProjectDocument& doc, const QString& path, QString* error, int firstSlot,
               const TPromptAnswers& answers) {
    try {
        project::WriteFileAtomically(path, [&](QIODevice& device) {
            TJobOptions options;
            options.FirstSlot = firstSlot;
            options.PromptAnswers = answers;
            WritePdfJob(doc.Canvas, doc.PageInfo, doc.Datasheet, device, options);
        });
        return true;
    } catch (const std::exception& e) {
        // error may be null when the caller wants only the result.
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
}

} // namespace quill::page
