/*
 * Builds a dialog whose three radio buttons switch a stacked widget between an SQLite file field,
 * PostgreSQL server fields and a free ODBC text. ConnectionString composes a string from the
 * fields of the checked kind, and SetConnectionString splits a string with SplitConnectionString
 * to refill them. Execute loads the current string, runs the dialog modally and reads the fields
 * back only when it is accepted. The password stays in its own field and reaches TDbConnection
 * separately. ShowError, ShowInfo and ChooseFile get defaults in the constructor and can be
 * replaced, so tests need not open real message boxes or file dialogs.
 */
#include "data/ui/ConnectionDialog.h"

#include "data/Datasheet.h"
#include "data/DbConnection.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quill::data {

namespace {

// Sets the object and accessible names and returns the same pointer, so creation and naming fit in
// one expression.
template <class W> W* named(W* widget, const char* name, const QString& accessible) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    return widget;
}

// A value that holds ';' or starts with a quote or brace is braced, so the string splits back into
// the same pairs.
QString value(const QString& text) {
    if (!text.contains(u';') && !text.startsWith(u'"') && !text.startsWith(u'\'') && !text.startsWith(u'{') &&
        text == text.trimmed())
        return text;
    if (!text.contains(u'}')) return u'{' + text + u'}';
    if (!text.contains(u'"')) return u'"' + text + u'"';
    return u'\'' + text + u'\'';
}

// Keys compare case-insensitively, so "database" matches "Database".
bool isKey(const QString& key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TFM_ConnectionDialog::TFM_ConnectionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_ConnectionDialog"));
    setWindowTitle(tr("Choose a database"));

    RBTN_Sqlite = named(new QRadioButton(tr("&SQLite file")), "RBTN_Sqlite", tr("SQLite file"));
    RBTN_Postgres =
        named(new QRadioButton(tr("&PostgreSQL server")), "RBTN_Postgres", tr("PostgreSQL server"));
    RBTN_Odbc =
        named(new QRadioButton(tr("ODBC &connection string")), "RBTN_Odbc", tr("ODBC connection string"));
    // Checked before the toggled connections exist. The stack starts on page 0 anyway, which is
    // the SQLite page.
    RBTN_Sqlite->setChecked(true);

    EDT_File = named(new QLineEdit, "EDT_File", tr("Database file"));
    BTN_Browse = named(new QPushButton(tr("&Browse ...")), "BTN_Browse", tr("Browse for the database file"));
    EDT_Host = named(new QLineEdit, "EDT_Host", tr("Host"));
    EDT_Host->setPlaceholderText(tr("local socket when empty"));
    SEDT_Port = named(new QSpinBox, "SEDT_Port", tr("Port"));
    SEDT_Port->setRange(1, 65535);
    SEDT_Port->setValue(kDefaultPostgresPort);
    EDT_Database = named(new QLineEdit, "EDT_Database", tr("Database name"));
    EDT_User = named(new QLineEdit, "EDT_User", tr("User"));
    EDT_Password = named(new QLineEdit, "EDT_Password", tr("Password"));
    EDT_Password->setEchoMode(QLineEdit::Password);
    EDT_Password->setToolTip(tr("Used to connect only; it is never saved."));
    EDT_Odbc = named(new QLineEdit, "EDT_Odbc", tr("ODBC connection string"));
    EDT_Odbc->setPlaceholderText(QStringLiteral("Driver={...};Server=...;Database=...;UID=..."));
    BTN_Test = named(new QPushButton(tr("&Test connection")), "BTN_Test", tr("Test connection"));

    auto* sqlitePage = new QWidget;
    auto* fileRow = new QHBoxLayout(sqlitePage);
    fileRow->setContentsMargins(0, 0, 0, 0);
    auto* fileLabel = new QLabel(tr("&File:"));
    fileLabel->setBuddy(EDT_File);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(EDT_File, 1);
    fileRow->addWidget(BTN_Browse);

    auto* serverPage = new QWidget;
    auto* server = new QFormLayout(serverPage);
    server->setContentsMargins(0, 0, 0, 0);
    server->addRow(tr("&Host:"), EDT_Host);
    server->addRow(tr("P&ort:"), SEDT_Port);
    server->addRow(tr("&Database:"), EDT_Database);
    server->addRow(tr("&User:"), EDT_User);
    server->addRow(tr("Pass&word:"), EDT_Password);

    auto* odbcPage = new QWidget;
    auto* odbc = new QFormLayout(odbcPage);
    odbc->setContentsMargins(0, 0, 0, 0);
    odbc->addRow(tr("Connection &string:"), EDT_Odbc);

    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("PNL_Kind"));
    // Pages are added in TKind order, so dkSqlite, dkPostgres and dkOdbc double as page indexes.
    // Reordering either one breaks the page switch.
    m_pages->addWidget(sqlitePage);
    m_pages->addWidget(serverPage);
    m_pages->addWidget(odbcPage);
    // toggled fires for the button being unchecked as well, so only on == true switches the page.
    connect(RBTN_Sqlite, &QRadioButton::toggled, this, [this](bool on) {
        if (on) m_pages->setCurrentIndex(dkSqlite);
    });
    connect(RBTN_Postgres, &QRadioButton::toggled, this, [this](bool on) {
        if (on) m_pages->setCurrentIndex(dkPostgres);
    });
    connect(RBTN_Odbc, &QRadioButton::toggled, this, [this](bool on) {
        if (on) m_pages->setCurrentIndex(dkOdbc);
    });

    auto* buttons = new QDialogButtonBox;
    BTN_OK = named(buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole), "BTN_OK", tr("OK"));
    BTN_OK->setDefault(true);
    BTN_Cancel =
        named(buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole), "BTN_Cancel", tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BTN_Test, &QPushButton::clicked, this, &TFM_ConnectionDialog::TestConnection);
    // A cancelled file dialog returns an empty path, which leaves the field as it was.
    connect(BTN_Browse, &QPushButton::clicked, this, [this] {
        const QString path = ChooseFile(EDT_File->text());
        if (!path.isEmpty()) EDT_File->setText(path);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RBTN_Sqlite);
    layout->addWidget(RBTN_Postgres);
    layout->addWidget(RBTN_Odbc);
    layout->addSpacing(6);
    layout->addWidget(m_pages);
    layout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BTN_Test);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    resize(480, 300);

    // Defaults only. Callers may replace these after construction.
    ShowError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };
    ShowInfo = [this](const QString& message) { QMessageBox::information(this, windowTitle(), message); };
    ChooseFile = [this](const QString& current) {
        return QFileDialog::getOpenFileName(
            this, tr("SQLite database file"), current,
            tr("SQLite databases (*.sqlite *.sqlite3 *.db *.db3);;All files (*)"));
    };
}

// Falls back to SQLite when neither of the other buttons is checked.
TFM_ConnectionDialog::TKind TFM_ConnectionDialog::Kind() const {
    if (RBTN_Postgres->isChecked()) return dkPostgres;
    if (RBTN_Odbc->isChecked()) return dkOdbc;
    return dkSqlite;
}

void TFM_ConnectionDialog::SetKind(TKind kind) {
    (kind == dkPostgres ? RBTN_Postgres : kind == dkOdbc ? RBTN_Odbc : RBTN_Sqlite)->setChecked(true);
}

QString TFM_ConnectionDialog::Password() const {
    // Only the server page has a password. The other kinds pass an empty one.
    return Kind() == dkPostgres ? EDT_Password->text() : QString();
}

QString TFM_ConnectionDialog::ConnectionString() const {
    // For example, host "db", port 5432, database "sales" and no user give
    // "Driver=QPSQL;Host=db;Port=5432;Database=sales". A file "a;b.db" gives
    // "Driver=QSQLITE;Database={a;b.db}". The ODBC text is passed through trimmed.
    switch (Kind()) {
    case dkSqlite:
        return QStringLiteral("Driver=QSQLITE;Database=") + value(EDT_File->text().trimmed());
    case dkPostgres: {
        QStringList parts{QStringLiteral("Driver=QPSQL")};
        // Without a host the driver takes the local socket.
        if (!EDT_Host->text().trimmed().isEmpty())
            parts << QStringLiteral("Host=") + value(EDT_Host->text().trimmed());
        parts << QStringLiteral("Port=%1").arg(SEDT_Port->value());
        parts << QStringLiteral("Database=") + value(EDT_Database->text().trimmed());
        if (!EDT_User->text().trimmed().isEmpty())
            parts << QStringLiteral("User=") + value(EDT_User->text().trimmed());
        return parts.join(u';');
    }
    case dkOdbc:
        break;
    }
    return EDT_Odbc->text().trimmed();
}

void TFM_ConnectionDialog::SetConnectionString(const QString& connectionString) {
    // Cleared before the empty check, so no earlier password carries over, not even when the kind
    // is left as it is.
    EDT_Password->clear();
    if (connectionString.trimmed().isEmpty()) return;
    const auto pairs = SplitConnectionString(connectionString);
    QString driver;
    for (const auto& [key, text] : pairs)
        if (isKey(key, "Driver")) driver = text.trimmed();
    if (driver.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0) {
        SetKind(dkSqlite);
        EDT_File->clear();
        for (const auto& [key, text] : pairs)
            if (isKey(key, "Database")) EDT_File->setText(text);
    } else if (driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0) {
        SetKind(dkPostgres);
        // Fields are cleared before filling, so keys the string lacks do not keep stale values. A
        // Port that is non-numeric or outside 1 to 65535 leaves 5432.
        EDT_Host->clear();
        EDT_Database->clear();
        EDT_User->clear();
        SEDT_Port->setValue(kDefaultPostgresPort);
        for (const auto& [key, text] : pairs) {
            if (isKey(key, "Host"))
                EDT_Host->setText(text);
            else if (isKey(key, "Database"))
                EDT_Database->setText(text);
            else if (isKey(key, "User"))
                EDT_User->setText(text);
            else if (isKey(key, "Port")) {
                bool ok = false;
                const int port = text.toInt(&ok);
                if (ok && port >= 1 && port <= 65535) SEDT_Port->setValue(port);
            }
        }
    } else {
        // A string with any other driver, or with none, goes whole into the ODBC field.
        SetKind(dkOdbc);
        EDT_Odbc->setText(connectionString.trimmed());
    }
}

bool TFM_ConnectionDialog::TestConnection() {
    try {
        // The table count proves the connection answers a query, not just that it opened. Any
        // std::exception is shown through ShowError, and the method returns false.
        const TDbConnection connection(ConnectionString(), Password());
        ShowInfo(tr("The connection works: the database lists %n table(s).", nullptr,
                    static_cast<int>(connection.Tables().size())));
        return true;
    } catch (const std::exception& e) {
        ShowError(tr("The connection failed: %1").arg(QString::fromUtf8(e.what())));
    }
    return false;
}

QString TFM_ConnectionDialog::Execute(const QString& current) {
    SetConnectionString(current);
    // On cancel the caller gets current back unchanged, not whatever the fields would now produce.
    return exec() == QDialog::Accepted ? ConnectionString() : current;
}

void TFM_ConnectionDialog::accept() {
    // Only a string that reads back is handed on; whether the database answers is "Test connection"'s
    // business, since a server may be down for the moment.
    try {
        // When ParseConnectionString rejects the string, the message is shown and the dialog stays
        // open.
        ParseConnectionString(ConnectionString());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    QDialog::accept();
}

} // namespace quill::data
