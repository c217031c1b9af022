#pragma once
// "Database password": asked when a database server refuses the login of a query. The answer is
// handed to the connection and kept nowhere else; the field is emptied each time it is shown.

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

namespace quill::project {
class TProjectFile;
}

namespace quill::data {

class TFM_DbPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFM_DbPassword(QWidget* parent = nullptr);

    // Shows the database's refusal and the connection, empties the field and waits for the user:
    // the password on OK, nothing on Cancel.
    std::optional<QString> Ask(const QString& connectionString, const QString& refusal);

    QLabel* LAB_Message;
    QLineEdit* EDT_Password;
};

// Lets the project's query ask the user for a password in this dialog (a child of `parent`)
// whenever the server refuses the login; call before opening a project or connecting.
void UsePasswordPrompt(project::TProjectFile& file, QWidget* parent);

} // namespace quill::data
