/*
 * Asks for a database password in a modal dialog that is built anew for each request.
 * describeConnection turns the connection string into a readable line that leaves out the password
 * keys. Ask shows that line with the server's refusal and returns the typed password, or nothing
 * on Cancel. UsePasswordPrompt installs a callback on the project's datasheet that makes such a
 * dialog whenever a login is refused.
 */
#include "data/ui/PasswordDialog.h"

#include "data/DbConnection.h"
#include "project/ProjectFile.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quill::data {

namespace {

// Where the query goes, without anything secret the string might carry.
QString describeConnection(const QString& connectionString) {
    // Only a Postgres string gets this sentence; when parsing throws or the kind is another, the
    // generic listing below is used.
    try {
        const TConnectionSettings s = ParseConnectionString(connectionString);
        if (s.Kind == TConnectionSettings::ckPostgres)
            return TFM_DbPassword::tr("Database \"%1\" on %2 as user \"%3\"")
                .arg(s.Database, s.Host.isEmpty() ? TFM_DbPassword::tr("this computer") : s.Host, s.User);
    } catch (const std::exception&) {
    }
    // Every key=value pair except PWD and Password, in any letter case, joined by "; ": for
    // example the pairs Host=db and PWD=x give just "Host=db".
    QStringList parts;
    for (const auto& [key, value] : SplitConnectionString(connectionString)) {
        const bool secret = key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
                            key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
        if (!secret) parts << key + u'=' + value;
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

TFM_DbPassword::TFM_DbPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_DbPassword"));
    setWindowTitle(tr("Database password"));
    LAB_Message = new QLabel(this);
    LAB_Message->setObjectName(QStringLiteral("LAB_Message"));
    LAB_Message->setWordWrap(true);
    // Plain text, so the server's refusal is shown as it is and never read as markup.
    LAB_Message->setTextFormat(Qt::PlainText);
    EDT_Password = new QLineEdit(this);
    EDT_Password->setObjectName(QStringLiteral("EDT_Password"));
    EDT_Password->setEchoMode(QLineEdit::Password);
    EDT_Password->setAccessibleName(tr("Password"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BTN_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BTN_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(tr("&Password:"), EDT_Password);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LAB_Message);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
}

std::optional<QString> TFM_DbPassword::Ask(const QString& connectionString, const QString& refusal) {
    LAB_Message->setText(tr("The database asks for a password.\n%1\n\n%2")
                             .arg(describeConnection(connectionString), refusal.trimmed()));
    EDT_Password->clear();
    EDT_Password->setFocus();
    // Tall enough for the whole message, which can run to several lines.
    const int w = std::max(width(), 420);
    // With word wrap the label's height depends on the width, so the layout's height-for-width is
    // used when it has one, else the size hint.
    resize(w, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height());
    const bool ok = exec() == QDialog::Accepted;
    QString password = EDT_Password->text();
    // The field does not keep it for the next time or for anyone reading the widget tree.
    EDT_Password->clear();
    if (!ok) return std::nullopt;
    return password;
}

void UsePasswordPrompt(project::TProjectFile& file, QWidget* parent) {
    // The QPointer turns null if the parent is destroyed, so a later refusal gets a parentless
    // dialog instead of one owned by a deleted widget.
    QPointer<QWidget> owner(parent);
    file.DatasheetPart().AskPassword = [owner](const QString& connectionString,
                                               const QString& refusal) -> std::optional<QString> {
        // A new dialog on the stack for each request, destroyed as soon as the answer is returned.
        TFM_DbPassword dialog(owner);
        return dialog.Ask(connectionString, refusal);
    };
}

} // namespace quill::data
