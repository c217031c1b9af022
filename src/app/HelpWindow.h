#pragma once
// The program's help: HTML pages compiled into the program, shown in a window of our own with a
// contents list, Back and Forward. A folder of pages may stand in for the compiled ones (see
// HelpFolders), so the help can be corrected without a rebuild.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

class QListWidget;
class QToolButton;

namespace quill::app {

// Opens the help window at `topic` ("print.htm", "print.htm#copies"; a leading folder or help file
// path is ignored). The window is made on first use and reused; a topic that does not exist shows a
// page saying so.
void ShowHelpTopic(QWidget* parent, const QString& topic);

// The page the program starts its help at.
inline constexpr const char* kHelpContentsTopic = "qvx.htm";

// Where a help page is read from: the first of HelpFolders() that has it, else the compiled page;
// empty when neither has it.
QString FindHelpPage(const QString& fileName);
// Folders looked at before the compiled pages: $QUILLMARK_HELP_DIR when set, then
// share/quillmark/help beside the installed program.
QStringList HelpFolders();

class THelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit THelpBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    void ShowTopic(const QString& topic);
    THelpBrowser* Browser() const { return m_browser; }
    // The window ShowHelpTopic made, or null before the first use.
    static THelpWindow* Instance();

private:
    void sourceChanged(const QUrl& url);

    THelpBrowser* m_browser;
    QListWidget* m_contents;
    QToolButton* m_back;
    QToolButton* m_forward;
};

} // namespace quill::app
