/*
 * Turns glabels-3 catalogue files into template entries. ImportGlabelsTemplates collects the
 * files, and readFile parses each whole file into a TElement tree. A paper list fills a size table
 * keyed by case-folded id, and every Template element of every template file is gathered first.
 * Only then does TConverter index them all by brand and part and convert each one: it follows
 * "equiv" chains, resolves the paper, checks the single shape and layout, and writes a 24-field
 * comma-separated record. A TFailure thrown during one template's conversion becomes that
 * template's Skipped line. Duplicate category and name pairs keep the first.
 */
#include "page/GlabelsImport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageSize>
#include <QRegularExpression>
#include <QSet>
#include <QSizeF>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>

namespace quill::page {

namespace {

// One parsed element. Attr trims the value, and an absent attribute gives an empty string, so
// "missing" and "blank" are treated alike everywhere.
struct TElement {
    QString Name;
    QXmlStreamAttributes Attributes;
    std::vector<TElement> Children;

    QString Attr(const char* name) const {
        return Attributes.value(QLatin1String(name)).toString().trimmed();
    }
};

// A Template element and the name of its file. The file name stands in for the template in Skipped
// when it has neither brand nor part.
struct TRawTemplate {
    TElement Element;
    QString File;
};

// The whole file is read before any template is taken, so a file broken half-way adds nothing.
std::optional<TElement> readFile(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    QXmlStreamReader xml(&file);
    std::vector<TElement> stack;
    std::optional<TElement> root;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Elements open on a stack and attach to their parent only when they close, so the
            // tree is complete once the outermost element ends.
            stack.push_back(TElement{xml.name().toString(), xml.attributes(), {}});
            break;
        case QXmlStreamReader::EndElement: {
            TElement done = std::move(stack.back());
            stack.pop_back();
            if (stack.empty())
                root = std::move(done);
            else
                stack.back().Children.push_back(std::move(done));
            break;
        }
        default:
            break;
        }
    }
    // The reader stops at its first error, and everything built so far is dropped here.
    if (xml.hasError()) {
        error = QStringLiteral("not a well-formed template file (line %1: %2)")
                    .arg(xml.lineNumber())
                    .arg(xml.errorString());
        return std::nullopt;
    }
    // A file holding only a prolog or comments gets this far without any element.
    if (!root) {
        error = QStringLiteral("empty file");
        return std::nullopt;
    }
    return root;
}

// A distance: a number with an optional unit pt, in, mm, cm or pc (points when none), in inches.
std::optional<double> length(const QString& text) {
    // The units must be lower case, so "12MM" does not match. Negative values pass, and callers
    // check the sign. For example, "12.7mm" gives 0.5 and "36" (points) gives 0.5.
    static const QRegularExpression form(
        QStringLiteral("^([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*(pt|in|mm|cm|pc)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const double value = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == u"in") return value;
    if (unit == u"mm") return value / 25.4;
    if (unit == u"cm") return value / 2.54;
    if (unit == u"pc") return value / 6.0;
    return value / 72.0;
}

// Type keeps the user-paper code unless a standard paper is recognised.
struct TPaper {
    int Type = kUserPaperType;
    double Width = 0, Height = 0; // inches, portrait
};

// The catalogue's paper names that the printer interface has codes for.
std::optional<TPaper> namedPaper(const QString& id) {
    // Matched without case; the size comes from the page-size table in millimetres, so "A4" gives
    // about 8.2677 × 11.6929 inches.
    static const std::pair<const char*, QPageSize::PageSizeId> kPapers[] = {
        {"US-Letter", QPageSize::Letter},
        {"US-Legal", QPageSize::Legal},
        {"US-Executive", QPageSize::Executive},
        {"A3", QPageSize::A3},
        {"A4", QPageSize::A4},
        {"A5", QPageSize::A5},
        {"A6", QPageSize::A6},
    };
    for (const auto& [name, qtId] : kPapers)
        if (id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            const QPageSize size(qtId);
            const QSizeF mm = size.size(QPageSize::Millimeter);
            return TPaper{size.windowsId(), mm.width() / 25.4, mm.height() / 25.4};
        }
    return std::nullopt;
}

// An explicit size takes the code of a standard paper of that size when there is one.
TPaper sizedPaper(double width, double height) {
    // The fuzzy match is accepted only with a printer code below the user type and both sides
    // within 0.01 inch. A size that agrees only with its sides swapped stays a user paper. The
    // given size is kept, not the standard one.
    const QPageSize match(QSizeF(width * 25.4, height * 25.4), QPageSize::Millimeter, QString(),
                          QPageSize::FuzzyMatch);
    if (match.id() != QPageSize::Custom && match.windowsId() > 0 && match.windowsId() < kUserPaperType) {
        const QSizeF mm = match.size(QPageSize::Millimeter);
        if (std::abs(mm.width() / 25.4 - width) < 0.01 && std::abs(mm.height() / 25.4 - height) < 0.01)
            return TPaper{match.windowsId(), width, height};
    }
    return TPaper{kUserPaperType, width, height};
}

// Four decimals keep a grid of many labels on its stock (two would drift by a millimetre).
std::string number(double value) {
    // Trailing zeros and a bare point are cut: 2.0 gives "2.0000", then "2". A tiny negative like
    // -0.00001 gives "-0.0000", then "-0", which is written as "0".
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    if (text == u"-0") text = QStringLiteral("0");
    return text.toStdString();
}

// Carries the reason a template cannot be converted; ImportGlabelsTemplates catches it per
// template.
struct TFailure {
    QString Why;
};

// Holds references to the template list and the paper table, so both must outlive it. For a brand
// and part listed twice, the index keeps the last one read.
class TConverter {
public:
    TConverter(const std::vector<TRawTemplate>& all, const QHash<QString, QSizeF>& papers)
        : m_all(all), m_papers(papers) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            const TElement& t = all[i].Element;
            m_byPart.insert(key(t.Attr("brand"), t.Attr("part")), i);
        }
    }

    // The entry for one template, or the reason it cannot be one.
    TTemplateFile::TEntry Convert(const TElement& t) const {
        const TElement* geometry = &t;
        QString description = descriptionOf(t);
        // An equivalent may name another equivalent; a short chain is followed, a loop is not.
        for (int step = 0; !geometry->Attr("equiv").isEmpty(); ++step) {
            const QString equiv = geometry->Attr("equiv");
            if (step == 8) throw TFailure{QStringLiteral("the equivalent parts form a loop")};
            const auto found = m_byPart.constFind(key(t.Attr("brand"), equiv));
            if (found == m_byPart.constEnd())
                throw TFailure{QStringLiteral("the equivalent part %1 was not found").arg(equiv)};
            geometry = &m_all[*found].Element;
            // The description is taken from the first template along the chain that has one.
            if (description.isEmpty()) description = descriptionOf(*geometry);
        }

        // Paper.
        const QString sizeId = geometry->Attr("size");
        TPaper paper;
        // A roll is rejected by name before any lookup.
        if (sizeId.compare(QLatin1String("roll"), Qt::CaseInsensitive) == 0)
            throw TFailure{QStringLiteral("continuous roll")};
        // Known names come first, then the catalogue's paper list, then the template's own width
        // and height.
        if (auto named = namedPaper(sizeId)) {
            paper = *named;
        } else if (const auto listed = m_papers.constFind(sizeId.toCaseFolded());
                   listed != m_papers.constEnd()) {
            paper = sizedPaper(listed->width(), listed->height());
        } else {
            const auto w = length(geometry->Attr("width")), h = length(geometry->Attr("height"));
            if (!w || !h) throw TFailure{QStringLiteral("unknown paper \"%1\" without a size").arg(sizeId)};
            if (*w <= 0 || *h <= 0) throw TFailure{QStringLiteral("paper size zero or negative")};
            paper = sizedPaper(*w, *h);
        }

        // The one label shape and its one layout.
        std::vector<const TElement*> shapes;
        // Only direct children named "Label-…" count; markup and other children are ignored.
        for (const TElement& child : geometry->Children)
            if (child.Name.startsWith(QLatin1String("Label-"))) shapes.push_back(&child);
        if (shapes.empty()) throw TFailure{QStringLiteral("no label shape")};
        if (shapes.size() > 1) throw TFailure{QStringLiteral("several label shapes on one sheet")};
        const TElement& shape = *shapes.front();
        std::vector<const TElement*> layouts;
        for (const TElement& child : shape.Children)
            if (child.Name == u"Layout") layouts.push_back(&child);
        // Tested before the layout count, so a continuous label reports a roll rather than "no
        // layout".
        if (shape.Name == u"Label-continuous") throw TFailure{QStringLiteral("continuous roll")};
        if (layouts.empty()) throw TFailure{QStringLiteral("no layout")};
        if (layouts.size() > 1) throw TFailure{QStringLiteral("several layouts on one sheet")};

        // An absent attribute reads as empty and fails here with empty quotes in the message.
        const auto need = [](const TElement& e, const char* name) {
            const auto v = length(e.Attr(name));
            if (!v)
                throw TFailure{
                    QStringLiteral("%1 \"%2\" is not a length").arg(QLatin1String(name), e.Attr(name))};
            return *v;
        };
        // An absent attribute counts as 0; one that is present must still be a length.
        const auto optional = [&](const TElement& e, const char* name) {
            return e.Attr(name).isEmpty() ? 0.0 : need(e, name);
        };

        // The codes written as the first and fifth fields: 0 and 2 for rectangles, 1 and 2 for
        // round and ellipse shapes, 1 and 1 for discs.
        int outside = 0, inside = 2;
        double width = 0, height = 0, ratio = 0, holeWidth = 0, holeHeight = 0;
        if (shape.Name == u"Label-rectangle") {
            width = need(shape, "width");
            height = need(shape, "height");
            const double round = optional(shape, "round");
            if (round < 0) throw TFailure{QStringLiteral("negative corner radius")};
            const double shorter = std::min(width, height);
            // The corner radius as a share of the shorter side, capped at 0.5. For 3 × 1 inches
            // with round 0.0625, this gives 2 × 0.0625 / 1 = 0.125.
            ratio = shorter > 0 ? std::min(0.5, 2 * round / shorter) : 0;
        } else if (shape.Name == u"Label-round") {
            outside = 1;
            width = height = 2 * need(shape, "radius");
        } else if (shape.Name == u"Label-ellipse") {
            outside = 1;
            width = need(shape, "width");
            height = need(shape, "height");
        } else if (shape.Name == u"Label-cd") {
            outside = 1;
            width = height = 2 * need(shape, "radius");
            const double hole = need(shape, "hole");
            // "hole" is a radius. Its diameter must stay below the disc's: a radius of 2.3125
            // gives 4.625, and a hole of 0.8125 gives 1.625, which fits.
            if (hole <= 0 || 2 * hole >= width)
                throw TFailure{QStringLiteral("the hole does not fit the disc")};
            // A disc cut straight at its sides has no outline here.
            if ((!shape.Attr("width").isEmpty() && need(shape, "width") < width - 0.001) ||
                (!shape.Attr("height").isEmpty() && need(shape, "height") < height - 0.001))
                throw TFailure{QStringLiteral("clipped disc label")};
            inside = 1;
            holeWidth = holeHeight = 2 * hole;
        } else {
            throw TFailure{QStringLiteral("label shape %1 is not supported").arg(shape.Name)};
        }
        // Written as negations, so a value that is not a number fails as well.
        if (!(width > 0) || !(height > 0)) throw TFailure{QStringLiteral("label size zero or negative")};
        if (width > paper.Width + 0.001 || height > paper.Height + 0.001)
            throw TFailure{QStringLiteral("label larger than the paper")};

        const TElement& layout = *layouts.front();
        bool okX = false, okY = false;
        // Absent or non-numeric counts fail toInt and are rejected here.
        const int nx = layout.Attr("nx").toInt(&okX), ny = layout.Attr("ny").toInt(&okY);
        if (!okX || !okY || nx < 1 || ny < 1) throw TFailure{QStringLiteral("rows or columns below 1")};
        const double x0 = optional(layout, "x0"), y0 = optional(layout, "y0");
        // With a single column or row, the pitch is the label size, so its gap comes out as 0 and
        // no dx or dy is needed.
        const double dx = nx > 1 ? need(layout, "dx") : width, dy = ny > 1 ? need(layout, "dy") : height;
        const double hSpace = dx - width, vSpace = dy - height;
        // The catalogue's figures are rounded (points to a tenth, millimetres to a half): a pitch a
        // hair below the label size or a grid a hair past the edge is its rounding, not the stock.
        constexpr double kRounding = 0.04; // about 1 mm
        if (x0 < -kRounding || y0 < -kRounding) throw TFailure{QStringLiteral("labels start off the paper")};
        if (hSpace < -kRounding || vSpace < -kRounding) throw TFailure{QStringLiteral("labels overlap")};
        // US Letter, x0 0.1875, three labels 2.625 wide at pitch 2.75: the gap is 0.125, so right
        // = 8.5 − 0.1875 − 7.875 − 0.25 = 0.1875.
        const double right = paper.Width - x0 - nx * width - (nx - 1) * hSpace;
        const double bottom = paper.Height - y0 - ny * height - (ny - 1) * vSpace;
        if (right < -kRounding || bottom < -kRounding)
            throw TFailure{QStringLiteral("labels run off the paper")};

        // Lengths within the rounding tolerance below 0 are written as 0. Ratio and the two gaps
        // go through number directly and keep their sign.
        const auto len = [](double v) { return number(std::max(0.0, v)); };
        // The 24 fields, in this fixed order, are joined by commas. QString::number ignores the
        // locale, so the decimal point is always '.'.
        std::string record;
        const auto add = [&record](const std::string& field) {
            if (!record.empty()) record += ',';
            record += field;
        };
        add(std::to_string(outside));
        add(len(width));
        add(len(height));
        add(number(ratio));
        add(std::to_string(inside));
        add(len(holeWidth));
        add(len(holeHeight));
        add("0");
        add(std::to_string(paper.Type));
        add(len(paper.Width));
        add(len(paper.Height));
        add("0");
        add(len(x0));
        add(len(y0));
        add(len(right));
        add(len(bottom));
        add("0");            // both axes "Custom": the catalogue gives the pitch, so the gaps follow from it
        add(number(vSpace)); // kept as it is, so every label stays where the catalogue puts it
        add("0");
        add(number(hSpace));
        add("0"); // the counts are the stock's, not recomputed
        add(std::to_string(ny));
        add(std::to_string(nx));
        add("0");

        // An empty or "Other" size id puts the template under "Other" in its category.
        const QString paperName =
            sizeId.isEmpty() || sizeId.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("Other")
                : sizeId;
        QString name = t.Attr("part");
        if (!description.isEmpty()) name += u' ' + description;
        // Category, name and record, in that order.
        return {t.Attr("brand") + u' ' + paperName, name, record};
    }

private:
    // The catalogue marks texts for translation with a leading underscore.
    static QString descriptionOf(const TElement& t) {
        const QString plain = t.Attr("description");
        return plain.isEmpty() ? t.Attr("_description") : plain;
    }
    // The newline keeps brand and part apart, so "A B" with part "C" differs from "A" with part "B
    // C".
    static QString key(const QString& brand, const QString& part) {
        return brand.toCaseFolded() + u'\n' + part.toCaseFolded();
    }

    const std::vector<TRawTemplate>& m_all;
    const QHash<QString, QSizeF>& m_papers;
    QHash<QString, std::size_t> m_byPart;
};

} // namespace

// Categories differing only in case count once.
int TGlabelsImport::CategoryCount() const {
    QSet<QString> categories;
    for (const auto& entry : Templates)
        categories.insert(entry.Category.toCaseFolded());
    return static_cast<int>(categories.size());
}

QString TGlabelsImport::Summary(int maxSkippedNames) const {
    QString text =
        QStringLiteral("Imported %1 templates in %2 categories.").arg(Templates.size()).arg(CategoryCount());
    if (Skipped.isEmpty()) return text;
    text += QStringLiteral("\nSkipped %1:").arg(Skipped.size());
    // For example, 25 skipped with a limit of 20 lists 20 names and then "... and 5 more".
    const qsizetype shown = std::min<qsizetype>(Skipped.size(), maxSkippedNames);
    for (qsizetype i = 0; i < shown; ++i)
        text += QStringLiteral("\n  ") + Skipped[i];
    if (shown < Skipped.size()) text += QStringLiteral("\n  ... and %1 more").arg(Skipped.size() - shown);
    return text;
}

TGlabelsImport ImportGlabelsTemplates(const QString& fileOrFolder) {
    TGlabelsImport result;
    QStringList files;
    const QFileInfo info(fileOrFolder);
    const bool folder = info.isDir();
    if (folder) {
        // Only the folder itself is searched, not its subfolders. Sorting gives a fixed order, so
        // the same duplicate wins every time.
        QDirIterator it(fileOrFolder, {QStringLiteral("*.xml"), QStringLiteral("*.template")}, QDir::Files);
        while (it.hasNext())
            files << it.next();
        files.sort();
    } else {
        files << fileOrFolder;
        // The catalogue names its papers in a list beside the template files.
        const QString papers = info.dir().filePath(QStringLiteral("paper-sizes.xml"));
        // A lone file gets the paper list of its own folder, unless it is that list.
        if (QFileInfo(papers).isFile() && info.fileName() != u"paper-sizes.xml") files.prepend(papers);
    }
    QHash<QString, QSizeF> paperSizes;

    std::vector<TRawTemplate> all;
    for (const QString& path : files) {
        const QString shown = QFileInfo(path).fileName();
        QString error;
        const std::optional<TElement> root = readFile(path, error);
        if (!root) {
            // A broken paper list beside a single file is passed over without a message.
            if (!folder && path != fileOrFolder) continue; // the paper list beside a single file
            result.Skipped << shown + QStringLiteral(": ") + error;
            continue;
        }
        // Only Paper-size entries with two positive lengths are kept. A repeated id replaces the
        // earlier one.
        if (root->Name == u"Glabels-paper-sizes") {
            for (const TElement& paper : root->Children) {
                const auto w = length(paper.Attr("width")), h = length(paper.Attr("height"));
                if (paper.Name == u"Paper-size" && w && h && *w > 0 && *h > 0)
                    paperSizes.insert(paper.Attr("id").toCaseFolded(), QSizeF(*w, *h));
            }
            continue;
        }
        // Within a folder, other XML files are skipped silently; a single file named by the user
        // is reported.
        if (root->Name != u"Glabels-templates") {
            if (!folder) result.Skipped << shown + QStringLiteral(": not a glabels template file");
            continue;
        }
        // Counts only template files; paper lists and failed files are not included.
        ++result.FilesRead;
        for (const TElement& child : root->Children)
            if (child.Name == u"Template") all.push_back({child, shown});
    }

    // Built after every file is read, so an equivalent can name a part in another file, and the
    // paper list's position among the files does not matter.
    const TConverter converter(all, paperSizes);
    QSet<QString> seen;
    for (const TRawTemplate& raw : all) {
        const TElement& t = raw.Element;
        const QString shown = (t.Attr("brand") + u' ' + t.Attr("part")).trimmed();
        try {
            // Brand and part make both the lookup key and the entry's category and name.
            if (t.Attr("brand").isEmpty() || t.Attr("part").isEmpty())
                throw TFailure{QStringLiteral("no brand or part number")};
            TTemplateFile::TEntry entry = converter.Convert(t);
            if (!TTemplateFile::ValidName(entry.Name) || !TTemplateFile::ValidName(entry.Category) ||
                entry.Category.contains(u']'))
                throw TFailure{QStringLiteral("the name cannot be stored")};
            // Case-folded like the other keys, so a duplicate differing only in case is also
            // dropped, and it gets no Skipped entry.
            const QString id = entry.Category.toCaseFolded() + u'\n' + entry.Name.toCaseFolded();
            if (seen.contains(id)) continue; // listed twice in the catalogue: the first one counts
            seen.insert(id);
            result.Templates.push_back(std::move(entry));
        } catch (const TFailure& failure) {
            // Falls back to the file name when both brand and part are empty.
            result.Skipped << (shown.isEmpty() ? raw.File : shown) + QStringLiteral(": ") + failure.Why;
        }
    }
    return result;
}

QString GlabelsTemplateFolder() {
    // The data locations are tried in order; the first one holding the catalogue folder wins.
    for (const QString& share : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = QDir(share).filePath(QStringLiteral("libglabels-3.0/templates"));
        if (QFileInfo(folder).isDir()) return folder;
    }
    return {};
}

} // namespace quill::page
