#pragma once
// The project file: one compound file holding the header "BaseInfo.dat" and one storage per part
// of the project (page layout, canvas, data). TBaseInfo writes and reads the container, builds
// and reads the header, runs the release check on opening and answers whether the project has
// unsaved changes. What the parts write into their streams is their own business: they take part
// through the small interfaces below.

#include "markup/Markup.h"
#include "project/Storage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <string>

namespace quill::project {

// A part of the project that keeps one stream in the project file (page info, canvas,
// datasheet grid).
class TProjectStreamPart {
public:
    virtual ~TProjectStreamPart() = default;
    virtual void SaveToStream(TStgStream& stream) = 0;
    virtual void LoadFromStream(TStgStream& stream) = 0;
    virtual bool Modified() const = 0;
    virtual void ClearModified() = 0;
    // What the last LoadFromStream could not read (for the user), or empty.
    virtual QString LoadWarning() const { return {}; }
};

// The datasheet also stands for a database query (data mode 1).
class TProjectDataPart : public TProjectStreamPart {
public:
    // Closes the query, sets the connection string and SQL text and opens it again. The stored
    // connection string carries no password; asking for one is the datasheet's part.
    virtual void ConnectQuery(const QString& connectionString, const QString& sqlText) = 0;
    // Empties the data, for a project whose data cannot be read.
    virtual void ClearData() {}
};

// A part made of functions, to plug an existing object in with a few lines, e.g. the page info:
//   part.Save = [&](TStgStream& s) { s.WriteBytes(TextToStoredLines(pageInfo.WriteStream())); };
//   part.Load = [&](TStgStream& s) { pageInfo.ReadStream(s.ReadAllBytes()); };
// A function left empty does nothing (Modified then answers false).
class TFunctionPart : public TProjectDataPart {
public:
    std::function<void(TStgStream&)> Save;
    std::function<void(TStgStream&)> Load;
    std::function<bool()> IsModified;
    std::function<void()> Clear;
    std::function<void(const QString&, const QString&)> Connect;

    void SaveToStream(TStgStream& stream) override {
        if (Save) Save(stream);
    }
    void LoadFromStream(TStgStream& stream) override {
        if (Load) Load(stream);
    }
    bool Modified() const override { return IsModified && IsModified(); }
    void ClearModified() override {
        if (Clear) Clear();
    }
    void ConnectQuery(const QString& connectionString, const QString& sqlText) override {
        if (Connect) Connect(connectionString, sqlText);
    }
};

// A project file that cannot be used for another reason than the two refusals (a bad number in
// the header, names of parts that collide).
class EProjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `connectionString` without the keys that hold secrets (Password, Pwd and keys ending in
// " Password"), letter case ignored. Quoted ("...", '...') and braced ({...}) values are kept
// whole, so a ';' inside a secret does not leave part of it behind.
QString ConnectionStringWithoutPassword(const QString& connectionString);

class TBaseInfo {
public:
    TBaseInfo();
    TBaseInfo(const TBaseInfo&) = delete;
    TBaseInfo& operator=(const TBaseInfo&) = delete;

    QString FileName = QStringLiteral("Untitled");
    QString Edition = QStringLiteral("Enterprise");
    double ProgramRelease = 0;
    QString Author;
    QString PageInfoPath = QStringLiteral("PageInfo");
    QString PageInfoFile = QStringLiteral("PageInfo.dat");
    QString CanvasPath = QStringLiteral("Canvas");
    QString CanvasFile = QStringLiteral("CanvasInfo.dat");
    QString DataPath = QStringLiteral("Data");
    QString DataFile = QStringLiteral("DataFile.dat");
    QString ConStrFile = QStringLiteral("ConStr.dat");
    QString SqlFile = QStringLiteral("SQL.dat");
    int OwnGridDataFrom = 0;
    // Kept whole in memory (a password included) while the program runs; see SaveProject.
    QString ConnectionString;
    QString SqlText;
    markup::TXMLParser Header;

    // The parts, owned elsewhere; any may be missing.
    TProjectStreamPart* PageInfo = nullptr;
    TProjectStreamPart* Canvas = nullptr;
    TProjectDataPart* Datasheet = nullptr;

    // Shows a refusal to the user (an error box with one OK button); the text is also kept in
    // LastMessage().
    std::function<void(const QString&)> OnErrorMessage;
    const QString& LastMessage() const { return m_lastMessage; }
    // What the last OpenProject opened without (shapes lost, data not read), one text each; the
    // open itself succeeded. The window shows them, the batch tool prints them.
    const QStringList& Warnings() const { return m_warnings; }
    // How long a save or open waits for another program to let go of the file.
    int LockTimeoutMs = 3000;

    // The ten header lines, each ended by CR LF, as stored text; also parsed into Header.
    std::string BuildHeader();
    // Parses `text` into Header and takes the author, the parts' names and the data mode from
    // it. Throws EProjectError for a bad number and then changes none of the fields.
    void ReadHeader(std::string_view text);

    // Writes the whole project. The file is replaced only when everything was written; on any
    // failure the exception propagates, the previous file is untouched and neither FileName nor
    // the modified flags change. In data mode 1 the connection string is stored without its
    // password.
    void SaveProject(const QString& fileName);
    // Reads a project. False after reporting "Unknown file format!" or the version refusal
    // (nothing changed). Other failures throw with a message naming what is wrong; parts read
    // before the failure stay loaded, FileName and the modified flags stay as they were. A file
    // that may not be read says so (not "Unknown file format!"); running out of memory throws
    // EProjectError "There is not enough memory to open the file '...'.".
    bool OpenProject(const QString& fileName);

    bool IsProjectModified() const;
    void ClearModifiedFlags();

private:
    bool OpenProjectFile(const QString& fileName);
    void Refuse(const QString& message);
    QString m_lastMessage;
    QStringList m_warnings;
    bool m_unknownDataMode = false;
    QString m_unknownModeText;
};

} // namespace quill::project
