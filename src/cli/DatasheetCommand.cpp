/*
 * Runs the datasheet command. The project is opened, and an optional import replaces its grid and
 * switches the project to its own data. Then every record is fetched before an optional export, an
 * optional save and a one-line size report. Each refusal is a fail call, and RunGuarded turns it
 * into the exit status and one line on the error stream.
 */
#include "cli/DatasheetCommand.h"

#include "cli/BarcodeCommand.h"
#include "cli/CommandError.h"
#include "cli/DatabaseAccess.h"
#include "data/AccessImport.h"
#include "project/ProjectFile.h"

#include <QCommandLineParser>
#include <memory>
#include <ostream>

namespace quill::cli {

namespace {

int run(const QStringList& args, std::ostream& out, std::ostream& err) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption import(QStringLiteral("import"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption table(QStringLiteral("table"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption exportTo(QStringLiteral("export"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("o"), QString(), QStringLiteral("OUT"));
    parser.addOptions({help, import, table, exportTo, output});
    // QCommandLineParser takes the first word as the program name, so "datasheet" is put in front;
    // without it the first real argument would be dropped.
    if (!parser.parse(QStringList{QStringLiteral("datasheet")} + args))
        fail(kExitError, utf8(parser.errorText()) + " (see datasheet --help)");
    if (parser.isSet(help)) {
        out << DatasheetCommandHelp();
        return kExitOk;
    }
    const QStringList files = parser.positionalArguments();
    // Zero or several positional words are both refused with status 1.
    if (files.size() != 1) fail(kExitError, "datasheet takes one project file (see datasheet --help)");
    // --table names an Access table to read, which means nothing without an import, so it is
    // refused before the project is opened.
    if (parser.isSet(table) && !parser.isSet(import)) fail(kExitError, "--table needs --import");

    const QString in = files.front();
    auto doc = std::make_unique<project::TProjectDocument>();
    OpenProjectForCommand(*doc, in);
    data::TDatasheet& sheet = doc->Datasheet;

    if (parser.isSet(import)) {
        try {
            // Without --table, parser.value gives an empty table name.
            sheet.ReplaceGrid(data::ReadImportFile(parser.value(import), parser.value(table)));
        } catch (const std::exception& e) {
            fail(kExitInvalidData, e.what());
        }
        // The project is switched to its own data before the print list is rebuilt from the
        // imported grid.
        doc->File.SetOwnData();
        sheet.BuildPrintList();
    }
    // A query's records are all read before anything is written or counted: one that cannot be
    // read to its end stops the command rather than pass a part of its rows for the whole.
    try {
        sheet.FetchAll();
    } catch (const std::exception& e) {
        fail(kExitInvalidData, e.what());
    }
    if (parser.isSet(exportTo)) {
        try {
            sheet.ExportFile(parser.value(exportTo));
        } catch (const std::exception& e) {
            fail(kExitError, std::string("cannot export: ") + e.what());
        }
    }
    // An import is saved back into the project unless another name is given.
    const QString saveAs = parser.isSet(output)   ? parser.value(output)
                           : parser.isSet(import) ? in
                                                  : QString();
    // Example: --import a.csv without -o saves over IN.qvx; --export alone leaves saveAs empty,
    // and the project is not saved.
    if (!saveAs.isEmpty()) {
        try {
            doc->File.SaveProject(saveAs);
        } catch (const std::exception& e) {
            fail(kExitError, "cannot save " + utf8(saveAs) + ": " + e.what());
        }
    }
    // The column count reported is one less than ColCount; the rows are all read, because FetchAll
    // ran above.
    out << sheet.ColCount() - 1 << " columns, " << sheet.DataRowCount() << " rows\n";
    return kExitOk;
}

} // namespace

const char* DatasheetCommandHelp() {
    return "Usage: quillmark-batch datasheet IN.qvx [--import FILE [--table NAME]] [--export FILE]\n"
           "                                 [-o OUT.qvx]\n"
           "\n"
           "Fills a project's datasheet from a data file, exports it, or both, and prints the size of\n"
           "the datasheet.\n"
           "  --import FILE   text (.txt, .csv), spreadsheet (.xls, .xlsx) or Access (.mdb, .mde,\n"
           "                  .accdb) file; its first row names the columns. The project is saved\n"
           "                  again (under OUT.qvx with -o)\n"
           "  --table NAME    the Access table to import (default: the first one)\n"
           "  --export FILE   writes the datasheet as .csv, or as .xlsx for a name ending .xls or .xlsx\n"
           "  -o OUT.qvx      saves the project under this name\n"
           "A project or data file that cannot be read ends with status 2 and its message.\n";
}

int RunDatasheetCommand(const QStringList& args, std::ostream& out, std::ostream& err) {
    // fail throws CommandError out of run; RunGuarded catches it here and returns its status.
    return RunGuarded(err, [&] { return run(args, out, err); });
}

} // namespace quill::cli
