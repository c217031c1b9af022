#pragma once
// "Choose a database": the dialog that yields the query builder's connection string. It offers an
// SQLite file, a PostgreSQL server or a free ODBC connection string, reads an existing string back
// into its fields and tries a connection on request. The password typed here is used to test and
// open the connection; it never becomes part of the string.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace quill::data {

class TFM_ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    enum TKind { dkSqlite, dkPostgres, dkOdbc };
    static constexpr int kDefaultPostgresPort = 5432;

    explicit TFM_ConnectionDialog(QWidget* parent = nullptr);

    // Shows the dialog over `current`; the string chosen, or `current` when cancelled.
    QString Execute(const QString& current);

    // The fields as a connection string, and back. A string the dialog does not understand fully
    // puts what it can into the fields (unknown keys are dropped).
    QString ConnectionString() const;
    void SetConnectionString(const QString& connectionString);
    TKind Kind() const;
    void SetKind(TKind kind);
    QString Password() const;

    // "Test connection": opens the connection and says whether it worked.
    bool TestConnection();

    // How the dialog reaches the user; each has a default (message boxes, the file dialog).
    std::function<void(const QString& message)> ShowError;
    std::function<void(const QString& message)> ShowInfo;
    std::function<QString(const QString& current)> ChooseFile;

    QRadioButton* RBTN_Sqlite;
    QRadioButton* RBTN_Postgres;
    QRadioButton* RBTN_Odbc;
    QLineEdit* EDT_File;
    QPushButton* BTN_Browse;
    QLineEdit* EDT_Host;
    QSpinBox* SEDT_Port;
    QLineEdit* EDT_Database;
    QLineEdit* EDT_User;
    QLineEdit* EDT_Password;
    QLineEdit* EDT_Odbc;
    QPushButton* BTN_Test;
    QPushButton* BTN_OK;
    QPushButton* BTN_Cancel;

    void accept() override;

private:
    QStackedWidget* m_pages;
};

} // namespace quill::data
