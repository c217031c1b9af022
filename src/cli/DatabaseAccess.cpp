/*
 * Opens projects for the batch commands and checks that a query-mode project really has its
 * records. The password hook goes onto the document before OpenProject, so a query run while
 * opening already reads the environment variable. Every refusal here ends with status 2.
 */
#include "cli/DatabaseAccess.h"

#include "cli/BarcodeCommand.h"
#include "cli/CommandError.h"
#include "data/DbConnection.h"

#include <QFileInfo>
#include <QtGlobal>

namespace quill::cli {

void UseEnvironmentPassword(project::TProjectDocument& doc) {
    // The callback ignores the name it is given and reads the variable each time it is called, so
    // a value set after this call still counts.
    doc.File.DatasheetPart().PasswordFor = [](const QString&) {
        return qEnvironmentVariable(kDbPasswordVariable);
    };
}

void OpenProjectForCommand(project::TProjectDocument& doc, const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        fail(kExitInvalidData, utf8(QStringLiteral("File %1 does not exist, Please check it! ").arg(path)));
    bool opened = false;
    UseEnvironmentPassword(doc);
    try {
        opened = doc.File.OpenProject(path);
    } catch (const std::exception& e) {
        fail(kExitInvalidData, e.what());
    }
    if (!opened) fail(kExitInvalidData, utf8(doc.File.Info.LastMessage()));
}

void RequireQueryRecords(project::TProjectDocument& doc) {
    // Only query mode (OwnGridDataFrom 1) without a live connection goes on to refuse; own data or
    // a connected query returns at once.
    if (doc.File.Info.OwnGridDataFrom != 1 || doc.Datasheet.QueryConnected()) return;
    const QString error = doc.File.DatasheetPart().QueryError();
    QString message = QStringLiteral("The datasheet's database query could not be run: %1")
                          .arg(error.isEmpty() ? QStringLiteral("it has not been connected.") : error);
    bool fileDatabase = false;
    try {
        fileDatabase = data::ParseConnectionString(doc.File.Info.ConnectionString).Kind ==
                       data::TConnectionSettings::ckSqlite;
    } catch (const std::exception&) {
    }
    // A connection string that cannot be parsed counts as not SQLite, so the password hint is then
    // added whenever the variable is empty.
    if (!fileDatabase && qEnvironmentVariableIsEmpty(kDbPasswordVariable))
        message +=
            QStringLiteral(" (When the database needs a password, give it in the environment variable %1.)")
                .arg(QLatin1String(kDbPasswordVariable));
    fail(kExitInvalidData, message.toStdString());
}

} // namespace quill::cli
