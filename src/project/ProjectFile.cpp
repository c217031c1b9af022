/*
 * Connects the canvas, page info and datasheet to the project file through one stream adapter
 * each, and each adapter moves its whole stream as one block of bytes. TProjectFile's constructor
 * points Info at the three adapters, and NewProject, OpenProject, SaveProject and SetQuery then
 * work through Info and the objects behind it. In query mode the datasheet adapter either hands
 * the query to OnConnectQuery or runs it itself, asking again for a password while the login is
 * refused. A failed query during an open is kept in m_queryError and reported through LoadWarning
 * instead of stopping the open.
 */
#include "project/ProjectFile.h"

#include "markup/StoredText.h"

#include "data/DbConnection.h"

#include <QFileInfo>
#include <QSizeF>

namespace quill::project {

void TCanvasPart::SaveToStream(TStgStream& stream) {
    // Built as text first: SaveCanvasStream would answer false and leave a part of the stream,
    // and a save that reports success must hold every shape.
    stream.WriteBytes(m_canvas.CanvasStreamText());
}

void TCanvasPart::LoadFromStream(TStgStream& stream) {
    // The result is kept for LastLoadComplete instead of being thrown, so a canvas read only in
    // part still opens.
    m_lastLoadComplete = m_canvas.LoadCanvasText(stream.ReadAllBytes());
}

QString TCanvasPart::LoadWarning() const {
    return markup::FromStoredText(m_canvas.LoadReport());
}

void TPageInfoPart::SaveToStream(TStgStream& stream) {
    stream.WriteBytes(TextToStoredLines(m_pageInfo.WriteStream()));
}

void TPageInfoPart::LoadFromStream(TStgStream& stream) {
    m_pageInfo.ReadStream(stream.ReadAllBytes());
}

void TDatasheetPart::SaveToStream(TStgStream& stream) {
    stream.WriteBytes(m_sheet.SaveGridStream());
}

void TDatasheetPart::LoadFromStream(TStgStream& stream) {
    m_sheet.LoadGridStream(stream.ReadAllBytes());
}

void TDatasheetPart::ConnectQuery(const QString& connectionString, const QString& sqlText) {
    // Cleared first so that a previous load's failure is not reported again for this one.
    m_queryError.clear();
    // Exceptions from the handler are not caught here, and m_queryError stays empty.
    if (OnConnectQuery) {
        OnConnectQuery(m_sheet, connectionString, sqlText);
        return;
    }
    try {
        RunQuery(connectionString, sqlText);
    } catch (const std::exception& e) {
        m_sheet.ShowUnconnectedQuery(connectionString, sqlText);
        m_queryError = QString::fromUtf8(e.what());
    }
}

void TDatasheetPart::RunQuery(const QString& connectionString, const QString& sqlText) {
    // The password comes from PasswordFor first, and falls back to the one the sheet already uses
    // for this connection.
    QString password = PasswordFor ? PasswordFor(connectionString) : QString();
    if (password.isEmpty()) password = m_sheet.PasswordInUse(connectionString);
    // For example, a refused login makes AskPassword return "x" and the loop tries again with it;
    // a nullopt answer throws EPasswordCancelled with the refusal text. Errors that are not login
    // refusals, or that occur with no AskPassword set, are rethrown unchanged.
    for (;;) {
        try {
            m_sheet.ConnectQuery(connectionString, sqlText, password);
            return;
        } catch (const data::EDbConnectError& e) {
            const QString refusal = QString::fromUtf8(e.what());
            if (!AskPassword || !data::LooksLikeLoginRefusal(refusal)) throw;
            const std::optional<QString> answer = AskPassword(connectionString, refusal);
            if (!answer) throw EPasswordCancelled(e.what());
            password = *answer;
        }
    }
}

QString TDatasheetPart::LoadWarning() const {
    if (m_queryError.isEmpty()) return {};
    return QStringLiteral("The datasheet's database query could not be run, so the datasheet is empty: %1")
        .arg(m_queryError);
}

void ApplyLabelFrame(draw::TBaseCanvas& canvas, const page::TPageInfo& pageInfo) {
    canvas.SetLabelFrame(pageInfo.OutsideFigure, QSizeF(pageInfo.LabelWidth, pageInfo.LabelHeight),
                         pageInfo.CR, pageInfo.InsideFigure,
                         QSizeF(pageInfo.InsideWidth, pageInfo.InsideHeight), pageInfo.InsideCR);
}

TProjectFile::TProjectFile(draw::TBaseCanvas& canvas, page::TPageInfo& pageInfo, data::TDatasheet& sheet)
    : m_canvas(canvas), m_pageInfo(pageInfo), m_sheet(sheet), m_canvasPart(canvas), m_pageInfoPart(pageInfo),
      m_sheetPart(sheet) {
    // Copying is deleted, so these pointers into this object's own members cannot end up in
    // another Info.
    Info.ProgramRelease = kProgramRelease;
    Info.PageInfo = &m_pageInfoPart;
    Info.Canvas = &m_canvasPart;
    Info.Datasheet = &m_sheetPart;
}

void TProjectFile::NewProject() {
    m_canvas.Clear();
    m_sheet.ResetDatasheet();
    m_sheet.SetDatabaseFolder({});
    SetOwnData();
    ApplyLabelFrame(m_canvas, m_pageInfo);
    // Done last so that the clearing and frame steps above do not count as changes.
    ClearModifiedFlags();
}

bool TProjectFile::OpenProject(const QString& fileName) {
    // A query's SQLite file named without a folder lies beside the project, wherever the program
    // was started from; the stored string stays as it was written.
    const QString folder = m_sheet.DatabaseFolder();
    // The old folder is restored if the open fails or throws, so that the earlier project's
    // relative database path still resolves.
    m_sheet.SetDatabaseFolder(QFileInfo(fileName).absolutePath());
    bool opened = false;
    try {
        opened = Info.OpenProject(fileName);
    } catch (...) {
        m_sheet.SetDatabaseFolder(folder);
        throw;
    }
    if (!opened) {
        m_sheet.SetDatabaseFolder(folder);
        return false;
    }
    m_sheet.UpdatePrintList();
    return true;
}

void TProjectFile::SaveProject(const QString& fileName) {
    struct Name {
        QString& value;
        QString standard;
    };
    // A default-constructed TBaseInfo supplies the usual names.
    TBaseInfo standard;
    Name names[] = {{Info.PageInfoPath, standard.PageInfoPath},
                    {Info.PageInfoFile, standard.PageInfoFile},
                    {Info.CanvasPath, standard.CanvasPath},
                    {Info.CanvasFile, standard.CanvasFile},
                    {Info.DataPath, standard.DataPath}};
    // Each name that SplitStgPath rejects is reset on its own; the others keep their stored
    // values.
    for (Name& n : names) {
        try {
            SplitStgPath(n.value);
        } catch (const EStgNameException&) {
            n.value = n.standard;
        }
    }
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    // Names are compared without case. For example, PageInfoPath "Data" with PageInfoFile "Grid"
    // collides with DataPath "data" and DataFile "grid".
    const bool collide =
        (same(Info.PageInfoPath, Info.CanvasPath) && same(Info.PageInfoFile, Info.CanvasFile)) ||
        (same(Info.DataPath, Info.PageInfoPath) &&
         (same(Info.PageInfoFile, Info.DataFile) || same(Info.PageInfoFile, Info.ConStrFile) ||
          same(Info.PageInfoFile, Info.SqlFile))) ||
        (same(Info.DataPath, Info.CanvasPath) &&
         (same(Info.CanvasFile, Info.DataFile) || same(Info.CanvasFile, Info.ConStrFile) ||
          same(Info.CanvasFile, Info.SqlFile)));
    // A part path equal to the header's stream name would also clash. In either case all five
    // names are reset together.
    const QString header = QStringLiteral("BaseInfo.dat");
    if (collide || same(Info.PageInfoPath, header) || same(Info.CanvasPath, header) ||
        same(Info.DataPath, header))
        for (Name& n : names)
            n.value = n.standard;
    Info.SaveProject(fileName);
}

void TProjectFile::SetQuery(const QString& connectionString, const QString& sqlText) {
    // Either way, an exception from the query leaves the lines below unrun, so the data mode, the
    // texts and the modified flag stay as they were.
    if (m_sheetPart.OnConnectQuery)
        m_sheetPart.ConnectQuery(connectionString, sqlText);
    else
        m_sheetPart.RunQuery(connectionString, sqlText);
    Info.OwnGridDataFrom = 1;
    Info.ConnectionString = connectionString;
    Info.SqlText = sqlText;
    m_sheet.MarkModified();
}

void TProjectFile::SetOwnData() {
    m_sheet.LeaveQueryMode();
    Info.OwnGridDataFrom = 0;
    Info.ConnectionString.clear();
    Info.SqlText.clear();
}

// File is declared after the three parts, so they are built before File takes references to them.
TProjectDocument::TProjectDocument() : File(Canvas, PageInfo, Datasheet) {
    File.NewProject();
}

} // namespace quill::project
