/*
 * Serves the help pages. A topic string is cut down to a bare file name, which is looked up first
 * in the help folders and then among the compiled resources; when neither has it, a generated "not
 * found" page is shown instead. THelpBrowser sends every local resource request (pages and the
 * images they link) through that lookup and leaves other schemes to QTextBrowser. THelpWindow
 * pairs the browser with a contents list built from kTopics and with Back, Forward and Contents
 * buttons, and sourceChanged keeps the list and the title in step with the page shown.
 * ShowHelpTopic makes one shared window on first use and reuses it after that.
 */
#include "app/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quill::app {

namespace {

// One contents entry: the page file, which is stored as the list item's data, and the title the
// list shows.
struct TTopic {
    const char* file;
    const char* title;
};

// The contents list, in reading order.
constexpr TTopic kTopics[] = {
    {"qvx.htm", "Quillmark overview"},
    {"properties.htm", "The property panel"},
    {"labdes_barpro.htm", "Barcode properties"},
    {"labdes_txtpro.htm", "Text properties"},
    {"labdes_picpro.htm", "Picture properties"},
    {"labdes_edtobj_datasource.htm", "Data items of a barcode"},
    {"labelsetting.htm", "Page setup"},
    {"datasheet.htm", "The datasheet"},
    {"sequence.htm", "Numbered sequences"},
    {"database.htm", "Importing and databases"},
    {"datasheet_sql.htm", "The SQL query builder"},
    {"print.htm", "Printing and preview"},
    {"options.htm", "Options"},
    {"shortcuts.htm", "Keyboard shortcuts"},
};

// A QPointer reads as null once the window object is destroyed, so ShowHelpTopic then builds a new
// window instead of using a dangling one.
QPointer<THelpWindow> g_window;

// "C:\x\help.chm::/html\print.htm#a" and "html/print.htm" both name "print.htm#a".
QString topicFileName(const QString& topic) {
    // Trimmed first, so surrounding blanks never end up in the file name.
    QString t = topic.trimmed();
    // lastIndexOf gives -1 for a separator that is absent, so cut stays -1 only when the topic has
    // none of the three. In that case the whole topic is kept. Example: "html/print.htm#a" gives
    // cut 4 and mid(5) "print.htm#a".
    const int cut = std::max(
        {t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\')), t.lastIndexOf(QLatin1Char(':'))});
    if (cut >= 0) t = t.mid(cut + 1);
    // An empty topic, or one ending in a separator, falls back to the contents page. The "#anchor"
    // part stays on the name.
    return t.isEmpty() ? QString::fromLatin1(kHelpContentsTopic) : t;
}

// The name is HTML-escaped so markup in a bad link shows as text. The contents link is a plain
// file name, so it resolves through loadResource like any other page.
QString missingPage(const QString& fileName) {
    return QStringLiteral("<html><head><title>Help page not found</title></head><body>"
                          "<h1>Help page not found</h1>"
                          "<p>The help page <b>%1</b> is not part of this program's help.</p>"
                          "<p>Go to the <a href=\"%2\">contents</a>.</p></body></html>")
        .arg(fileName.toHtmlEscaped(), QString::fromLatin1(kHelpContentsTopic));
}

} // namespace

// The order is the search order: a set environment folder wins over the installed one.
QStringList HelpFolders() {
    QStringList folders;
    const QString fromEnvironment = qEnvironmentVariable("QUILLMARK_HELP_DIR");
    // An unset or empty variable adds nothing.
    if (!fromEnvironment.isEmpty()) folders << fromEnvironment;
    // applicationDirPath needs an application object, so without one only the environment folder
    // is listed. Example: a program in /opt/q/bin gives /opt/q/share/quillmark/help after
    // cleanPath.
    if (QCoreApplication::instance())
        folders << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/../share/quillmark/help"));
    return folders;
}

QString FindHelpPage(const QString& fileName) {
    // An empty name and any name holding ".." give an empty result without touching the disk.
    // Every other name is joined under each folder in turn.
    if (fileName.isEmpty() || fileName.contains(QLatin1String(".."))) return {};
    for (const QString& folder : HelpFolders()) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo(path).isFile()) return path;
    }
    // The ":/help/" Qt resource prefix is tried only after every folder missed, so a folder page
    // replaces the compiled page of the same name.
    const QString compiled = QStringLiteral(":/help/") + fileName;
    return QFileInfo::exists(compiled) ? compiled : QString();
}

// With external links on, a link whose scheme loadResource passes on is opened by the system
// browser instead of being loaded in this view.
THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenExternalLinks(true);
}

// Only a URL with no scheme, "file" or "qrc" is resolved here; anything else goes to the base
// class.
QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
    if (!name.scheme().isEmpty() && name.scheme() != QLatin1String("file") &&
        name.scheme() != QLatin1String("qrc"))
        return QTextBrowser::loadResource(type, name);
    // Only the last path part is used, so "html/print.htm" and "print.htm" read the same file. The
    // folders named in a link play no part.
    const QString fileName = QFileInfo(name.path()).fileName();
    const QString path = FindHelpPage(fileName);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // A missing page becomes the generated page. A missing image or other resource returns an
        // empty QVariant, which the browser draws as nothing.
        if (type == QTextDocument::HtmlResource) return missingPage(fileName);
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Pages are decoded as UTF-8. Every other resource type gets the raw bytes, which the browser
    // decodes itself.
    if (type == QTextDocument::HtmlResource) return QString::fromUtf8(bytes);
    return bytes;
}

// Qt::Window makes the help a separate top-level window even when it has a parent.
THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FM_Help"));
    setWindowTitle(QStringLiteral("Quillmark Help"));
    resize(820, 600);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("BTN_Help_Back"));
    m_back->setText(QStringLiteral("Back"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_back->setArrowType(Qt::LeftArrow);
    m_back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back->setShortcut(QKeySequence::Back);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("BTN_Help_Forward"));
    m_forward->setText(QStringLiteral("Forward"));
    m_forward->setAccessibleName(QStringLiteral("Forward"));
    m_forward->setArrowType(Qt::RightArrow);
    m_forward->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_forward->setShortcut(QKeySequence::Forward);
    auto* home = new QToolButton(this);
    home->setObjectName(QStringLiteral("BTN_Help_Contents"));
    home->setText(QStringLiteral("Contents"));
    home->setAccessibleName(QStringLiteral("Contents"));
    // Both history buttons start disabled. The browser's backwardAvailable and forwardAvailable
    // signals, connected below, enable them once there is history.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    m_contents = new QListWidget(this);
    m_contents->setObjectName(QStringLiteral("LST_HelpContents"));
    m_contents->setAccessibleName(QStringLiteral("Help contents"));
    // The file in Qt::UserRole is what the click handlers pass to ShowTopic and what sourceChanged
    // matches to pick a row.
    for (const TTopic& t : kTopics) {
        auto* item = new QListWidgetItem(QString::fromUtf8(t.title), m_contents);
        item->setData(Qt::UserRole, QString::fromLatin1(t.file));
    }
    m_browser = new THelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("TXT_HelpPage"));
    m_browser->setAccessibleName(QStringLiteral("Help page"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    // Extra width goes to the page. The starting 200/620 split adds up to the window's width of
    // 820.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 620});

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(home);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    // The buttons drive the browser's own history, so Back also returns across anchors within a
    // page.
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this,
            [this] { ShowTopic(QString::fromLatin1(kHelpContentsTopic)); });
    // These signals keep each button's enabled state matched to whether that direction has
    // history.
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &THelpWindow::sourceChanged);
    // Either activating an item (Enter or double-click) or clicking it opens its topic.
    connect(m_contents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toString()); });
    connect(m_contents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toString()); });
}

// A name with no scheme is resolved by loadResource. Any "#anchor" becomes the URL fragment, and
// the browser scrolls to that anchor.
void THelpWindow::ShowTopic(const QString& topic) {
    m_browser->setSource(QUrl(topicFileName(topic)));
}

// Runs after each page change, whether it came from a link, the history or ShowTopic.
void THelpWindow::sourceChanged(const QUrl& url) {
    const QString file = QFileInfo(url.path()).fileName();
    // Blocks the list's signals while its selection is moved to match, so the move cannot come
    // back as a topic request.
    const QSignalBlocker block(m_contents);
    m_contents->clearSelection();
    for (int i = 0; i < m_contents->count(); ++i)
        if (m_contents->item(i)->data(Qt::UserRole).toString() == file) m_contents->setCurrentRow(i);
    // The title comes from the page's own <title>. For a missing page it becomes "Quillmark Help -
    // Help page not found".
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Quillmark Help")
                                   : QStringLiteral("Quillmark Help - ") + title);
}

// Returns null before the first ShowHelpTopic, and again after that window has been destroyed.
THelpWindow* THelpWindow::Instance() {
    return g_window;
}

void ShowHelpTopic(QWidget* parent, const QString& topic) {
    // The help is parented to the caller's top-level window, so it is destroyed with that window.
    // With a null parent it is a window of its own.
    if (!g_window) g_window = new THelpWindow(parent ? parent->window() : nullptr);
    g_window->ShowTopic(topic);
    // show, raise and activateWindow also bring an already open help window to the front with the
    // new topic.
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

} // namespace quill::app
