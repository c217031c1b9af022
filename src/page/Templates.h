#pragma once
// The label templates file "templates.dat": one section per category, one key per template, each
// value 24 comma-separated fields. Sections and keys are matched ignoring ASCII case and listed in
// file order; the user saves into and deletes from the category "Custom" only.

#include "page/PageInfo.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace quill::page {

inline constexpr const char* kCustomCategory = "Custom";
inline constexpr int kTemplateFieldCount = 24;

class TTemplateFile {
public:
    // "templates.dat" in the program's folder.
    static QString DefaultPath();

    // Reads the file; a missing file reads as empty. Unreadable files throw EPageError.
    explicit TTemplateFile(QString path);

    const QString& Path() const { return m_path; }
    QStringList Categories() const;
    QStringList Templates(const QString& category) const;
    std::optional<std::string> Value(const QString& category, const QString& name) const;
    // The templates of a category whose record holds all 24 fields: a hand-edited line with fewer
    // is left in the file but not offered.
    QStringList UsableTemplates(const QString& category) const;

    // Loads the template into the page info through its setters, in the fixed order of fields.
    // Returns false (changing nothing) when the value is missing or blank. A value with too few
    // fields or a field that does not convert throws EPageError before anything is changed.
    bool LoadTemplate(const QString& category, const QString& name, TPageInfo& info) const;

    // The record saving writes: lengths "0.00" of the value rounded to three decimals, the paper
    // always A4 portrait, fields 4..7 "2,0,0,0" when the inner figure is switched off.
    static std::string TemplateRecord(const TPageInfo& info, bool insideFigureOn);
    // Saves into "Custom" (creating it first in the file if needed) and writes the file. A name
    // that is blank or could not be read back as a key ('=', or a leading '[' or ';') is refused.
    void SaveTemplate(const QString& name, const TPageInfo& info, bool insideFigureOn);
    // Removes a template of "Custom" and writes the file; false when there was none.
    bool DeleteTemplate(const QString& name);

    struct TEntry {
        QString Category;
        QString Name;
        std::string Record; // 24 comma-separated fields
    };
    // Adds templates in any category (new categories go to the end of the file), replacing those
    // of the same category and name, and writes the file once. Names that could not be read back
    // as keys are refused before anything changes.
    void PutTemplates(const std::vector<TEntry>& entries);
    // Whether a text can be a template name (not blank, no '=', no leading '[' or ';').
    static bool ValidName(const QString& name);

private:
    struct Line {
        std::string key; // empty for comments and blank lines, kept as written in `raw`
        std::string value;
        std::string raw;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    Section* findSection(const std::string& name);
    const Section* findSection(const std::string& name) const;
    void write() const;

    QString m_path;
    std::vector<Line> m_preamble;
    std::vector<Section> m_sections;
};

} // namespace quill::page
