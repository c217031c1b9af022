#pragma once
// Where the label templates live on this platform: the shipped "templates.dat" is read-only where
// it is installed; what the user saves, deletes or imports goes into a copy of it in the user's
// XDG data folder, made from the shipped file on the first change. Both programs (the window and
// quillmark-batch) share that copy.

#include "page/Templates.h"

#include <QString>
#include <memory>

namespace quill::page {

class TTemplateStore {
public:
    // The standard places: ShippedPath() and UserPath().
    TTemplateStore();
    TTemplateStore(QString shippedPath, QString userPath);

    // The first "templates.dat" found beside the program, in ../share/quillmark, in the system's
    // share folders, or in the source tree of a build that was never installed.
    static QString ShippedPath();
    // $XDG_DATA_HOME/quillmark/templates.dat (~/.local/share when unset).
    static QString UserPath();

    const QString& ShippedFilePath() const { return m_shippedPath; }
    const QString& UserFilePath() const { return m_userPath; }

    // The templates in use: the user's copy when it exists and reads, else the shipped ones.
    const TTemplateFile& File() const { return *m_file; }
    bool UsingUserCopy() const { return m_usingUserCopy; }
    // Why the user's copy is not in use although it exists; empty when there is nothing to say.
    const QString& Problem() const { return m_problem; }

    // The file to change: makes the user's copy from the shipped one first when needed (a damaged
    // copy is moved aside, never overwritten). Throws EPageError when the copy cannot be made.
    TTemplateFile& Writable();

    // Reads the files again (another program may have changed the user's copy).
    void Reload();

private:
    QString m_shippedPath;
    QString m_userPath;
    std::unique_ptr<TTemplateFile> m_file;
    bool m_usingUserCopy = false;
    QString m_problem;
};

// Loads the template (category, name) into the page info when both exist and the record is
// whole; false otherwise, with the page info unchanged. New projects and start-up use it with
// the settings "DefaultTemplateDir" and "DefaultTemplate".
bool ApplyDefaultTemplate(const TTemplateFile& templates, const QString& category, const QString& name,
                          TPageInfo& pageInfo);

} // namespace quill::page
