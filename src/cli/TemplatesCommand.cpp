/*
 * Parses the templates command line, then optionally imports glabels templates into the user's
 * writable store, then optionally lists every usable template of the store's file. The import runs
 * before the listing, so templates imported in a run appear in that run's list. The store is
 * opened once, and a problem it reports goes to err without stopping the command.
 */
#include "cli/TemplatesCommand.h"

#include "page/GlabelsImport.h"
#include "page/TemplateStore.h"

#include <QDir>
#include <QFileInfo>
#include <ostream>

namespace quill::cli {

namespace {

// Fixed-point with two decimals, so 2.5 prints as 2.50 and 1.0/3 as 0.33.
std::string twoDecimals(double v) {
    return QString::number(v, 'f', 2).toStdString();
}

// A template whose LoadTemplate returns false is skipped without a message. One that throws
// EPageError is reported on err and the rest are still listed, so one bad template does not end
// the listing.
void list(const page::TTemplateFile& templates, std::ostream& out, std::ostream& err) {
    for (const QString& category : templates.Categories())
        for (const QString& name : templates.UsableTemplates(category)) {
            page::TPageInfo info;
            try {
                if (!templates.LoadTemplate(category, name, info)) continue;
            } catch (const page::EPageError& error) {
                err << "quillmark-batch templates: " << error.what() << '\n';
                continue;
            }
            out << category.toStdString() << " / " << name.toStdString() << ": "
                << twoDecimals(info.LabelWidth) << " x " << twoDecimals(info.LabelHeight) << " in, "
                << info.Rows << " x " << info.Cols << '\n';
        }
}

} // namespace

const char* TemplatesCommandHelp() {
    return "Usage: quillmark-batch templates [--import FILE|DIR] [--list]\n"
           "\n"
           "The label templates of the page setup dialog: the shipped ones, or your own copy once you\n"
           "have saved, deleted or imported a template ($XDG_DATA_HOME/quillmark/templates.dat).\n"
           "\n"
           "  --import FILE|DIR  read glabels-3 template files (one file, or every *.xml and\n"
           "                     *.template of a folder) into your templates and print a summary;\n"
           "                     templates that cannot be expressed are named with the reason\n"
           "  --list             print every template as\n"
           "                     \"category / name: width x height in, rows x columns\"\n"
           "\n"
           "Without options the templates are listed.\n";
}

int RunTemplatesCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    QString importPath;
    bool listing = false;
    // Options may repeat; the last --import wins.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--help" || arg == u"-h") {
            out << TemplatesCommandHelp();
            return 0;
        }
        if (arg == u"--list") {
            listing = true;
        } else if (arg == u"--import" && i + 1 < args.size()) {
            importPath = args[++i];
        } else if (arg.startsWith(u"--import=")) {
            // 9 is the length of "--import=", so "--import=a.xml" gives "a.xml". An empty value
            // leaves importPath empty, and the command then only lists.
            importPath = arg.mid(9);
        } else {
            err << "quillmark-batch templates: unexpected '" << arg.toStdString() << "'\n"
                << TemplatesCommandHelp();
            return 1;
        }
    }
    // Without an import the command lists. With --import it lists only when --list was also given.
    if (importPath.isEmpty()) listing = true;

    page::TTemplateStore store;
    if (!store.Problem().isEmpty()) err << store.Problem().toStdString() << '\n';

    int status = 0;
    if (!importPath.isEmpty()) {
        if (!QFileInfo::exists(importPath)) {
            err << "quillmark-batch templates: '" << importPath.toStdString() << "' does not exist\n";
            return 1;
        }
        const page::TGlabelsImport result = page::ImportGlabelsTemplates(importPath);
        // An import that yields no template gives status 2 but still prints its summary, on err
        // rather than out, and a requested listing still runs.
        if (result.Templates.empty()) {
            status = 2;
        } else {
            try {
                // PutTemplates is reached only when at least one template was read, so an empty
                // import never writes the templates file.
                store.Writable().PutTemplates(result.Templates);
            } catch (const page::EPageError& error) {
                err << "quillmark-batch templates: " << error.what() << '\n';
                return 2;
            }
        }
        (result.Templates.empty() ? err : out)
            << result.Summary(static_cast<int>(result.Skipped.size())).toStdString() << '\n';
        // The templates file path is printed only after a successful write.
        if (!result.Templates.empty())
            out << "Templates file: " << QDir::toNativeSeparators(store.UserFilePath()).toStdString() << '\n';
    }
    // Lists store.File() after any import, so the listing includes what was just stored.
    if (listing) list(store.File(), out, err);
    return status;
}

} // namespace quill::cli
