/*
 * Picks which templates file is read and makes the one that may be written. Reload prefers the
 * user's copy when it passes a quick text check and parses; otherwise it records why in m_problem
 * and reads the shipped file, or nothing when that fails too. Writable moves the store onto a user
 * copy seeded from the shipped file. Both replace m_file, so a reference taken earlier from File()
 * does not outlive either call.
 */
#include "page/TemplateStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quill::page {

namespace {

const QString kFileName = QStringLiteral("templates.dat");

// A templates file is text in sections; bytes that no editor leaves in one mean the copy was
// overwritten by something else, and reading it as sections would offer nonsense.
QString damage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) return QStringLiteral("it is not a text file");
    // Whitespace-only text passes as a file with no categories; any other text needs at least one
    // '[' somewhere in it.
    if (!bytes.trimmed().isEmpty() && !bytes.contains('['))
        return QStringLiteral("it holds no template category");
    return {};
}

} // namespace

QString TTemplateStore::ShippedPath() {
    // The candidates are tried in this order: beside the program, the sibling share folder, the
    // system data folders, then the build-time source path.
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList candidates{QDir(appDir).filePath(kFileName),
                           QDir(appDir).filePath(QStringLiteral("../share/quillmark/") + kFileName)};
    const QStringList shares = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The first of these is the user's own folder, which holds the user's copy, not the shipped file.
    for (qsizetype i = 1; i < shares.size(); ++i)
        candidates << QDir(shares[i]).filePath(QStringLiteral("quillmark/") + kFileName);
#ifdef QUILL_SOURCE_TEMPLATES
    candidates << QStringLiteral(QUILL_SOURCE_TEMPLATES);
#endif
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile()) return QFileInfo(path).absoluteFilePath();
    // With no candidate present, the path beside the program is returned; TTemplateFile reads a
    // missing path as empty, so the store then offers no templates and reports no error.
    return candidates.first();
}

QString TTemplateStore::UserPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("quillmark/") + kFileName);
}

TTemplateStore::TTemplateStore() : TTemplateStore(ShippedPath(), UserPath()) {}

TTemplateStore::TTemplateStore(QString shippedPath, QString userPath)
    : m_shippedPath(std::move(shippedPath)), m_userPath(std::move(userPath)) {
    Reload();
}

void TTemplateStore::Reload() {
    m_problem.clear();
    m_usingUserCopy = false;
    // A user file that is simply missing leaves Problem() empty.
    if (QFileInfo::exists(m_userPath)) {
        QString why = damage(m_userPath);
        if (why.isEmpty()) {
            try {
                m_file = std::make_unique<TTemplateFile>(m_userPath);
                m_usingUserCopy = true;
                return;
            } catch (const EPageError& error) {
                why = QString::fromStdString(error.what());
            }
        }
        m_problem = QStringLiteral("Your label templates file \"%1\" cannot be used: %2.\n"
                                   "The shipped templates are shown; your file is kept and is set aside "
                                   "when you first save or import a template.")
                        .arg(QDir::toNativeSeparators(m_userPath), why);
    }
    try {
        m_file = std::make_unique<TTemplateFile>(m_shippedPath);
    } catch (const EPageError& error) {
        // When the shipped file fails as well, both reasons are kept, one per line, and m_file
        // ends up with no sections.
        if (!m_problem.isEmpty()) m_problem += u'\n';
        m_problem += QString::fromStdString(error.what());
        m_file = std::make_unique<TTemplateFile>(QString());
    }
}

TTemplateFile& TTemplateStore::Writable() {
    if (m_usingUserCopy) return *m_file;
    const QFileInfo user(m_userPath);
    if (!QDir().mkpath(user.absolutePath()))
        throw EPageError(QStringLiteral("Cannot create the folder \"%1\" for your label templates.")
                             .arg(QDir::toNativeSeparators(user.absolutePath()))
                             .toStdString());
    // An existing user file at this point is one Reload did not use; it is renamed with
    // ".damaged-" and the local time as yyyyMMdd-HHmmss, never overwritten.
    if (user.exists()) {
        const QString aside = m_userPath + QStringLiteral(".damaged-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(m_userPath, aside))
            throw EPageError(QStringLiteral("Cannot move the damaged templates file \"%1\" aside.")
                                 .arg(QDir::toNativeSeparators(m_userPath))
                                 .toStdString());
    }
    // Without a shipped file nothing is copied; the user path then reads as empty, and the first
    // write creates it.
    if (QFileInfo::exists(m_shippedPath)) {
        if (!QFile::copy(m_shippedPath, m_userPath))
            throw EPageError(QStringLiteral("Cannot copy the label templates to \"%1\".")
                                 .arg(QDir::toNativeSeparators(m_userPath))
                                 .toStdString());
        // The copy keeps the installed file's read-only mode.
        QFile::setPermissions(m_userPath,
                              QFile::permissions(m_userPath) | QFile::WriteOwner | QFile::ReadOwner);
    }
    m_file = std::make_unique<TTemplateFile>(m_userPath);
    m_usingUserCopy = true;
    m_problem.clear();
    return *m_file;
}

bool ApplyDefaultTemplate(const TTemplateFile& templates, const QString& category, const QString& name,
                          TPageInfo& pageInfo) {
    const QString dir = category.trimmed(), key = name.trimmed();
    if (dir.isEmpty() || key.isEmpty()) return false;
    bool found = false;
    // Only names that UsableTemplates lists count, matched ignoring case, so a record with fewer
    // than 24 fields is declined here instead of throwing in LoadTemplate.
    for (const QString& each : templates.UsableTemplates(dir))
        found = found || each.compare(key, Qt::CaseInsensitive) == 0;
    if (!found) return false;
    try {
        return templates.LoadTemplate(dir, key, pageInfo);
    } catch (const EPageError&) {
        // A record that does not convert changes nothing; the page info keeps what it had.
        return false;
    }
}

} // namespace quill::page
