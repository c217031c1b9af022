#pragma once
// The Options dialog: design unit, length of the recent-file list, default save folder, and (shown
// but not editable) the default label template that New applies.

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace quill::page {
class TTemplateFile;
}

namespace quill::app {

// The settings the dialog edits, in memory. DesignUnits: 0 inch, 1 centimetre, 2 millimetre.
struct TOptionValues {
    int DesignUnits = 1;
    int RecentFileCount = 0;
    QString DefaultSavePath;
    QString DefaultTemplateDir = QStringLiteral("Custom");
    QString DefaultTemplate = QStringLiteral("Custom");
};

class TFM_Options : public QDialog {
    Q_OBJECT
public:
    // The template file gives the category and template lists; it may be null (empty lists).
    explicit TFM_Options(const page::TTemplateFile* templates, QWidget* parent = nullptr);
    // The templates in use change when the user's own copy is made or reread: the window hands
    // over the current file before each showing.
    void SetTemplates(const page::TTemplateFile* templates) { m_templates = templates; }

    // Fills the controls, shows the dialog modally and, on OK, stores into `values`. Returns
    // whether OK closed it; Cancel and Escape leave `values` untouched.
    bool Execute(TOptionValues& values);
    // The two halves of Execute.
    void Fill(const TOptionValues& values);
    // A template list without a selection (its stored name was not found) keeps the value it had.
    void Store(TOptionValues& values) const;

    // The folder chooser behind "&Browse..."; by default the platform's folder dialog. Takes the
    // folder to start in and returns the chosen one, empty when cancelled.
    std::function<QString(const QString&)> ChooseFolder;

private:
    void browse();
    void categoryChanged(int index);
    void fillTemplates(const QString& selected);

    const page::TTemplateFile* m_templates;
    QTabWidget* m_pages;
    QComboBox* m_unit;
    QSpinBox* m_recent;
    QLineEdit* m_path;
    QComboBox* m_categories;
    QComboBox* m_templateList;
    bool m_filling = false;
};

} // namespace quill::app
