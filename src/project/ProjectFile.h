#pragma once
// The label project as the program keeps it: the design canvas, the page info and the datasheet,
// plugged into the project file (TBaseInfo) through one adapter each. TProjectFile is what the
// window's File commands and the batch tool call; TProjectDocument owns the three parts for a
// program without a window.

#include "data/Datasheet.h"
#include "draw/BaseCanvas.h"
#include "page/PageInfo.h"
#include "project/BaseInfo.h"

#include <functional>
#include <optional>

namespace quill::project {

// The release this program writes into headers and the newest it opens.
inline constexpr double kProgramRelease = 6.0;

// The canvas stream: the label frame and every shape, pictures included.
class TCanvasPart : public TProjectStreamPart {
public:
    explicit TCanvasPart(draw::TBaseCanvas& canvas) : m_canvas(canvas) {}
    // A canvas that cannot build its stream fails the save: a project file that silently lost
    // its shapes would replace the good one.
    void SaveToStream(TStgStream& stream) override;
    // A stream that cannot be read completely does not stop the open; what was read stays.
    void LoadFromStream(TStgStream& stream) override;
    bool Modified() const override { return m_canvas.Modified(); }
    void ClearModified() override { m_canvas.SetModified(false); }
    // Whether the last LoadFromStream read the whole stream.
    bool LastLoadComplete() const { return m_lastLoadComplete; }
    QString LoadWarning() const override;

private:
    draw::TBaseCanvas& m_canvas;
    bool m_lastLoadComplete = true;
};

// The page-info stream. The page info keeps no modified flag of its own: changing the page
// layout marks the canvas modified.
class TPageInfoPart : public TProjectStreamPart {
public:
    explicit TPageInfoPart(page::TPageInfo& pageInfo) : m_pageInfo(pageInfo) {}
    void SaveToStream(TStgStream& stream) override;
    void LoadFromStream(TStgStream& stream) override;
    bool Modified() const override { return false; }
    void ClearModified() override {}

private:
    page::TPageInfo& m_pageInfo;
};

// The user cancelled the password prompt; the message is the database's refusal.
class EPasswordCancelled : public data::EDataError {
public:
    using data::EDataError::EDataError;
};

// The datasheet: its grid stream in data mode 0; in data mode 1 it stands for a database query.
class TDatasheetPart : public TProjectDataPart {
public:
    explicit TDatasheetPart(data::TDatasheet& sheet) : m_sheet(sheet) {}
    void SaveToStream(TStgStream& stream) override;
    void LoadFromStream(TStgStream& stream) override;
    bool Modified() const override { return m_sheet.Modified(); }
    void ClearModified() override { m_sheet.ClearModified(); }
    // Without OnConnectQuery the datasheet runs the query itself. A database that cannot be
    // reached or a query that fails does not stop the open: the datasheet stays in query mode
    // without records (the rows of another project must not pass for the query's), the texts
    // stay with the project for the next save, and LoadWarning gives the database's message.
    void ConnectQuery(const QString& connectionString, const QString& sqlText) override;
    void ClearData() override { m_sheet.ResetDatasheet(); }
    QString LoadWarning() const override;
    // The database's message when the last ConnectQuery could not run the query, else empty.
    const QString& QueryError() const { return m_queryError; }

    // The password of a connection string (stored strings carry none); empty for none. The
    // window asks the user, the batch tool reads QUILLMARK_DB_PASSWORD.
    std::function<QString(const QString& connectionString)> PasswordFor;
    // Asked when a database server refuses the login (no password, or a wrong one): the password
    // to try next, or nothing to give up. `refusal` is the database's message. The window shows
    // a password field; the answer lives only in the datasheet's memory, for Refresh.
    std::function<std::optional<QString>(const QString& connectionString, const QString& refusal)>
        AskPassword;

    // Runs the query with the password PasswordFor gives (or the one already in use), asking
    // AskPassword again while the server refuses the login. Throws like TDatasheet::ConnectQuery;
    // EPasswordCancelled when the user gave up.
    void RunQuery(const QString& connectionString, const QString& sqlText);

    // Connects the query and fills the datasheet with its records; throws when the database
    // cannot be reached. The connection string comes without its password: asking for one is
    // the handler's part.
    std::function<void(data::TDatasheet&, const QString& connectionString, const QString& sqlText)>
        OnConnectQuery;

private:
    data::TDatasheet& m_sheet;
    QString m_queryError;
};

// The label frame of the canvas made from the page info's label figure and hole.
void ApplyLabelFrame(draw::TBaseCanvas& canvas, const page::TPageInfo& pageInfo);

// The project file of a canvas, a page info and a datasheet owned elsewhere.
//
// The window's File commands call: New -> NewProject (after its modified prompt and, if it
// wants one, after applying the default label template to the page info); Open -> OpenProject
// (false: the refusal was already shown through Info.OnErrorMessage; an exception: show its
// what()); Save and Save As -> SaveProject (exceptions carry the reason; the previous file is
// untouched). IsProjectModified answers the modified prompt.
class TProjectFile {
public:
    TProjectFile(draw::TBaseCanvas& canvas, page::TPageInfo& pageInfo, data::TDatasheet& sheet);
    TProjectFile(const TProjectFile&) = delete;
    TProjectFile& operator=(const TProjectFile&) = delete;

    TBaseInfo Info;

    // Empties the canvas and the datasheet, switches to data mode 0, gives the canvas the label
    // frame of the page info as it stands and clears the modified flags. The file name of the
    // last save or open stays in Info.FileName; the window shows "Untitled".
    void NewProject();
    // Reads a project, then rebuilds the print list; a query's records past the first screen are
    // read only when something needs them (see TDatasheet::UpdatePrintList). False after a refusal ("Unknown
    // file format!", the version message). Other failures throw; the parts read before stay loaded.
    bool OpenProject(const QString& fileName);
    // Saves under the names the last header gave; names a damaged header left unusable (blank,
    // too long, two parts in one stream) are replaced by the usual ones, so that the project can
    // always be saved.
    void SaveProject(const QString& fileName);
    bool IsProjectModified() const { return Info.IsProjectModified(); }
    void ClearModifiedFlags() { Info.ClearModifiedFlags(); }

    // Data mode 1: the datasheet shows the rows of a query. Without an OnConnectQuery handler the
    // datasheet connects and runs it; a failure throws with the database's message and leaves
    // the datasheet and the project's data mode as they were.
    void SetQuery(const QString& connectionString, const QString& sqlText);
    // Back to the datasheet's own data (data mode 0).
    void SetOwnData();

    draw::TBaseCanvas& Canvas() { return m_canvas; }
    page::TPageInfo& PageInfo() { return m_pageInfo; }
    data::TDatasheet& Datasheet() { return m_sheet; }
    TDatasheetPart& DatasheetPart() { return m_sheetPart; }
    // Whether the last open read the whole canvas stream (false: a shape that did not convert
    // and everything after it are missing).
    bool CanvasLoadComplete() const { return m_canvasPart.LastLoadComplete(); }

private:
    draw::TBaseCanvas& m_canvas;
    page::TPageInfo& m_pageInfo;
    data::TDatasheet& m_sheet;
    TCanvasPart m_canvasPart;
    TPageInfoPart m_pageInfoPart;
    TDatasheetPart m_sheetPart;
};

// A whole project with its own canvas, page info and datasheet, for programs without a window
// (the batch tool, tests). It starts as a new project.
class TProjectDocument {
public:
    TProjectDocument();

    draw::TBaseCanvas Canvas;
    page::TPageInfo PageInfo;
    data::TDatasheet Datasheet;
    TProjectFile File;
};

} // namespace quill::project
