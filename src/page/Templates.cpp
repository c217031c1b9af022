/*
 * Reads the templates file into a preamble and named sections of lines, keeping comments, blank
 * lines and other keyless lines verbatim so that write() can put them back. Lookups go through
 * findSection and a case-insensitive key match. SaveTemplate, DeleteTemplate and PutTemplates
 * change the lines in memory, then rewrite the whole file through write(). LoadTemplate and
 * TemplateRecord share one order of 24 fields, so a saved record reads back into the same page
 * info fields.
 */
#include "page/Templates.h"

#include "markup/StoredText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace quill::page {

namespace {

std::string trimmed(std::string_view s) {
    return std::string(markup::TrimBlanks(s));
}

std::string stored(const QString& text) {
    return markup::ToStoredText(text);
}

std::string threeDecimalsShownAsTwo(float value) {
    return FormatTwoDecimals(std::round(static_cast<double>(value) * 1000.0) / 1000.0);
}

} // namespace

QString TTemplateFile::DefaultPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("templates.dat"));
}

TTemplateFile::TTemplateFile(QString path) : m_path(std::move(path)) {
    QFile file(m_path);
    // A missing file leaves no sections and no preamble; only a file that exists but will not open
    // throws.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly))
        throw EPageError(QStringLiteral("Cannot read the templates file \"%1\": %2")
                             .arg(m_path, file.errorString())
                             .toStdString());
    const QByteArray bytes = file.readAll();
    Section* current = nullptr;
    for (markup::TLineReader lines(
             std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
         !lines.AtEnd();) {
        const std::string_view raw = lines.Next();
        const std::string line = trimmed(raw);
        // A trimmed line wrapped in brackets opens a section. A name seen before, in any letter
        // case, reopens the earlier section, so its lines join that one and write() emits a single
        // header.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = trimmed(std::string_view(line).substr(1, line.size() - 2));
            current = findSection(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        // Lines before the first header go to m_preamble.
        Line entry;
        const std::size_t eq = line.find('=');
        // Blank lines, ';' comments, lines without '=' and lines starting with '=' get no key and
        // keep their untrimmed text in raw. For the rest only the key is trimmed, so "A4 = 1,2"
        // gives key "A4" and value " 1,2".
        if (line.empty() || line.front() == ';' || eq == std::string::npos || eq == 0) {
            entry.raw = std::string(raw);
        } else {
            entry.key = trimmed(std::string_view(line).substr(0, eq));
            entry.value = std::string(std::string_view(line).substr(eq + 1));
        }
        (current ? current->lines : m_preamble).push_back(std::move(entry));
    }
}

TTemplateFile::Section* TTemplateFile::findSection(const std::string& name) {
    for (auto& section : m_sections)
        if (markup::SameTextNoCase(section.name, name)) return &section;
    return nullptr;
}

const TTemplateFile::Section* TTemplateFile::findSection(const std::string& name) const {
    return const_cast<TTemplateFile*>(this)->findSection(name);
}

QStringList TTemplateFile::Categories() const {
    QStringList out;
    for (const auto& section : m_sections)
        out << markup::FromStoredText(section.name);
    return out;
}

QStringList TTemplateFile::Templates(const QString& category) const {
    QStringList out;
    // Every keyed line is listed, including records too short for LoadTemplate; UsableTemplates
    // filters those out.
    if (const Section* section = findSection(stored(category)))
        for (const auto& line : section->lines)
            if (!line.key.empty()) out << markup::FromStoredText(line.key);
    return out;
}

std::optional<std::string> TTemplateFile::Value(const QString& category, const QString& name) const {
    const Section* section = findSection(stored(category));
    if (!section) return std::nullopt;
    // The name is converted and trimmed as keys are when read, so " Big " finds "big"; the first
    // matching key wins.
    const std::string key = trimmed(stored(name));
    for (const auto& line : section->lines)
        if (!line.key.empty() && markup::SameTextNoCase(line.key, key)) return line.value;
    return std::nullopt;
}

QStringList TTemplateFile::UsableTemplates(const QString& category) const {
    QStringList out;
    if (const Section* section = findSection(stored(category)))
        for (const auto& line : section->lines)
            if (!line.key.empty() &&
                std::count(line.value.begin(), line.value.end(), ',') >= kTemplateFieldCount - 1)
                out << markup::FromStoredText(line.key);
    return out;
}

bool TTemplateFile::LoadTemplate(const QString& category, const QString& name, TPageInfo& info) const {
    const std::optional<std::string> value = Value(category, name);
    if (!value || trimmed(*value).empty()) return false;

    std::vector<std::string> fields;
    std::size_t start = 0;
    // Splits on every comma and keeps empty fields: "1,,2," gives the four fields "1", "", "2" and
    // "".
    for (;;) {
        const std::size_t comma = value->find(',', start);
        fields.push_back(
            value->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const auto damaged = [&](const std::string& why) {
        return EPageError(QStringLiteral("The template \"%1\" of \"%2\" is damaged: %3")
                              .arg(name, category, QString::fromStdString(why))
                              .toStdString());
    };
    if (fields.size() < static_cast<std::size_t>(kTemplateFieldCount))
        throw damaged(std::to_string(fields.size()) + " of 24 values");

    // Every field is converted before the page info is touched, so a bad template changes nothing.
    int ints[kTemplateFieldCount] = {};
    float floats[kTemplateFieldCount] = {};
    bool autoCalc = false;
    // Marks, per field index, whether the field converts as an integer; unmarked indices convert
    // as floats, and index 20 is read as a boolean instead.
    static constexpr bool kIsInteger[kTemplateFieldCount] = {
        true,  false, false, false, true, false, false, false, true,  false, false, true,
        false, false, false, false, true, false, true,  false, false, true,  true,  true};
    try {
        for (int i = 0; i < kTemplateFieldCount; ++i) {
            if (i == 20)
                autoCalc = markup::TextToBool(fields[20]);
            else if (kIsInteger[i])
                ints[i] = markup::TextToInt(fields[static_cast<std::size_t>(i)]);
            else
                floats[i] = markup::TextToSingle(fields[static_cast<std::size_t>(i)]);
        }
    } catch (const markup::EConvertError& error) {
        // A conversion failure is rethrown naming the template and category, with the converter's
        // message as the reason.
        throw damaged(error.what());
    }

    // Category and name as the file spells them; the lookup ignored their letter case.
    const Section* section = findSection(stored(category));
    info.TemplateDir = section->name;
    const std::string key = trimmed(stored(name));
    // The trimmed requested name is the fallback; the loop then replaces it with the key as the
    // file spells it.
    info.TemplateName = key;
    for (const auto& line : section->lines)
        if (!line.key.empty() && markup::SameTextNoCase(line.key, key)) info.TemplateName = line.key;
    info.OutsideFigure = static_cast<std::uint8_t>(ints[0]);
    info.LabelWidth = floats[1];
    info.LabelHeight = floats[2];
    info.CR = floats[3];
    info.InsideFigure = static_cast<std::uint8_t>(ints[4]);
    info.InsideWidth = floats[5];
    info.InsideHeight = floats[6];
    info.InsideCR = floats[7];
    // The paper table is loaded for the current printer before the paper number is looked up in
    // it. A number not found keeps the current paper name, while PaperType still changes.
    info.LoadPaperTable(info.PrinterName);
    info.PaperType = static_cast<std::uint16_t>(ints[8]);
    if (const int paper = info.FindPaper(info.PaperType); paper >= 0)
        info.SetPaperName(info.PaperTable[static_cast<std::size_t>(paper)].Name);
    info.PaperWidth = floats[9];
    info.PaperHeight = floats[10];
    info.SetOrientation(static_cast<std::uint8_t>(ints[11]));
    info.MarginLeft = floats[12];
    info.MarginTop = floats[13];
    info.MarginRight = floats[14];
    info.MarginBottom = floats[15];
    info.VStyle = static_cast<std::uint8_t>(ints[16]);
    info.VSpace = floats[17];
    info.HStyle = static_cast<std::uint8_t>(ints[18]);
    info.HSpace = floats[19];
    info.SetAutoCalc(autoCalc);
    info.Rows = ints[21];
    info.Cols = ints[22];
    info.Order = static_cast<std::uint8_t>(ints[23]);
    return true;
}

std::string TTemplateFile::TemplateRecord(const TPageInfo& info, bool insideFigureOn) {
    const auto len = threeDecimalsShownAsTwo;
    // The fields follow LoadTemplate's indices: 0-3 outer figure, 4-7 inner figure, 8-11 paper,
    // 12-15 margins, 16-19 vertical and horizontal style and space, 20 auto-calc, 21-23 rows,
    // columns and order.
    std::string r;
    r += std::to_string(info.OutsideFigure) + ',' + len(info.LabelWidth) + ',' + len(info.LabelHeight) + ',' +
         len(info.CR) + ',';
    // With the inner figure off, its four fields are written as constant text and the page info's
    // inner values are not saved.
    if (insideFigureOn)
        r += std::to_string(info.InsideFigure) + ',' + len(info.InsideWidth) + ',' + len(info.InsideHeight) +
             ',' + len(info.InsideCR) + ',';
    else
        r += "2,0,0,0,";
    // The paper fields are written as the same fixed text whatever info holds; LoadTemplate still
    // reads them back into the paper fields.
    r += "9,8.268,11.693,0,";
    r += len(info.MarginLeft) + ',' + len(info.MarginTop) + ',' + len(info.MarginRight) + ',' +
         len(info.MarginBottom) + ',';
    r += std::to_string(info.VStyle) + ',' + len(info.VSpace) + ',' + std::to_string(info.HStyle) + ',' +
         len(info.HSpace) + ',';
    r += markup::BoolToText(info.AutoCalc) + ',' + std::to_string(info.Rows) + ',' +
         std::to_string(info.Cols) + ',' + std::to_string(info.Order);
    return r;
}

bool TTemplateFile::ValidName(const QString& name) {
    // The checks run on the converted, trimmed text that becomes the key: an '=' would split it on
    // reading, and a leading '[' or ';' would read back as a section header or a comment.
    const std::string key = trimmed(stored(name));
    return !key.empty() && key.find('=') == std::string::npos && key.front() != '[' && key.front() != ';';
}

void TTemplateFile::SaveTemplate(const QString& name, const TPageInfo& info, bool insideFigureOn) {
    const std::string key = trimmed(stored(name));
    if (!ValidName(name))
        throw EPageError(QStringLiteral("\"%1\" cannot be a template name: it must not be blank, hold '=' or "
                                        "begin with '[' or ';'.")
                             .arg(name)
                             .toStdString());
    Section* custom = findSection(kCustomCategory);
    if (!custom) {
        // A missing Custom section is created first in the file, and custom is taken from the
        // vector after the insert.
        m_sections.insert(m_sections.begin(), Section{kCustomCategory, {}});
        custom = &m_sections.front();
    }
    const std::string value = TemplateRecord(info, insideFigureOn);
    bool replaced = false;
    // An existing name in any letter case is overwritten in place, keeping the spelling already in
    // the file.
    for (auto& line : custom->lines)
        if (!line.key.empty() && markup::SameTextNoCase(line.key, key)) {
            line.value = value;
            replaced = true;
            break;
        }
    if (!replaced) {
        // New keys go after the last key, before any trailing blank lines.
        auto at = custom->lines.end();
        // For the lines "a=...", "" and "; note", the insert position is 1, so a blank line or
        // comment that separates this section from the next stays last.
        while (at != custom->lines.begin() && std::prev(at)->key.empty())
            --at;
        custom->lines.insert(at, Line{key, value, {}});
    }
    write();
}

bool TTemplateFile::DeleteTemplate(const QString& name) {
    Section* custom = findSection(kCustomCategory);
    if (!custom) return false;
    const std::string key = trimmed(stored(name));
    // Only the first matching line is removed; later duplicates of the name stay.
    for (auto it = custom->lines.begin(); it != custom->lines.end(); ++it)
        if (!it->key.empty() && markup::SameTextNoCase(it->key, key)) {
            custom->lines.erase(it);
            write();
            return true;
        }
    return false;
}

void TTemplateFile::PutTemplates(const std::vector<TEntry>& entries) {
    // All entries are checked before the first change, so one bad entry leaves both memory and
    // file untouched; a category also may not contain ']'.
    for (const TEntry& entry : entries)
        if (!ValidName(entry.Name) || !ValidName(entry.Category) ||
            stored(entry.Category).find(']') != std::string::npos)
            throw EPageError(QStringLiteral("\"%1 / %2\" cannot be a template name.")
                                 .arg(entry.Category, entry.Name)
                                 .toStdString());
    for (const TEntry& entry : entries) {
        const std::string category = trimmed(stored(entry.Category));
        // Each entry looks its section up again, since push_back can move the sections within the
        // vector.
        Section* section = findSection(category);
        if (!section) {
            m_sections.push_back(Section{category, {}});
            section = &m_sections.back();
        }
        const std::string key = trimmed(stored(entry.Name));
        bool replaced = false;
        for (auto& line : section->lines)
            if (!line.key.empty() && markup::SameTextNoCase(line.key, key)) {
                line.value = entry.Record;
                replaced = true;
                break;
            }
        if (replaced) continue;
        auto at = section->lines.end();
        while (at != section->lines.begin() && std::prev(at)->key.empty())
            --at;
        section->lines.insert(at, Line{key, entry.Record, {}});
    }
    write();
}

void TTemplateFile::write() const {
    std::string out;
    // Keyless lines are written back verbatim; keyed lines are written as key=value with no blanks
    // around '='.
    const auto writeLine = [&out](const Line& line) {
        out += line.key.empty() ? line.raw : line.key + '=' + line.value;
        out += "\r\n";
    };
    // The preamble comes first, then each section's header and lines, all with CRLF endings.
    for (const auto& line : m_preamble)
        writeLine(line);
    for (const auto& section : m_sections) {
        out += '[' + section.name + "]\r\n";
        for (const auto& line : section.lines)
            writeLine(line);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out.data(), static_cast<qint64>(out.size())) < 0 ||
        !file.commit())
        throw EPageError(QStringLiteral("Cannot write the templates file \"%1\": %2")
                             .arg(m_path, file.errorString())
                             .toStdString());
}

} // namespace quill::page
