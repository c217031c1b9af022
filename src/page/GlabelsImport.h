#pragma once
// Label templates from the stock catalogue users already have: the glabels-3 XML template files
// (Debian's glabels-data installs some 1,750 of them). A template with one label shape (rectangle
// with rounded corners, round, ellipse, or disc with a hole) and one grid layout on a known or
// explicitly sized sheet becomes a template record; everything else is skipped with its name and
// the reason, so a summary can tell the user what did not come over.

#include "page/Templates.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace quill::page {

struct TGlabelsImport {
    std::vector<TTemplateFile::TEntry> Templates; // category "<brand> <paper>", name "<part> <description>"
    QStringList Skipped;                          // "<brand> <part>: reason", or "<file>: reason"
    int FilesRead = 0;

    int CategoryCount() const;
    // "Imported N templates in M categories." and the skipped ones, at most `maxSkippedNames` named.
    QString Summary(int maxSkippedNames = 20) const;
};

// Reads one template file, or every *.xml and *.template file of a folder (files that are not
// template files, such as the catalogue's paper list, are passed over in a folder). A file that is
// not well-formed contributes nothing and is named in Skipped. An "equiv" template takes the
// geometry of the part it names (same brand), looked up over everything read.
TGlabelsImport ImportGlabelsTemplates(const QString& fileOrFolder);

// The installed glabels-3 catalogue (share/libglabels-3.0/templates), or empty when there is none.
QString GlabelsTemplateFolder();

} // namespace quill::page
