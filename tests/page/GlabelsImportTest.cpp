/*
 * Exercises the gLabels template import: ImportGlabelsTemplates reads one XML file or a whole
 * folder into a TGlabelsImport holding the converted Templates, the Skipped reasons and the count
 * of files read. The tests do not inspect the converted templates directly; loadAll writes them to
 * a template file, reads that file back and loads each usable template into a TPageInfo, as the
 * dialog would. The checks then cover the label figures, paper, label size, grid and label
 * positions; which templates are refused and why; how a folder treats a broken file; and, when
 * gLabels data is installed, the whole installed catalogue.
 */
#include "page/GlabelsImport.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

using namespace quill::page;

namespace {

const QString kFixtures = QStringLiteral(QUILL_TEST_FIXTURES "/glabels");

// The imported templates, loaded into page infos the way the dialog loads them.
struct TLoaded {
    QString Category;
    QString Name;
    std::unique_ptr<TPageInfo> Info;
};

// Removes any file left by an earlier run first; otherwise its templates would add to the count
// that the callers compare exactly. Reading back through a fresh TTemplateFile on the same path
// makes every result come from what was stored, not from memory.
std::vector<TLoaded> loadAll(const TGlabelsImport& import, const QString& fileName) {
    const QString dir = QStringLiteral(QUILL_TEST_OUTPUT "/glabels");
    QDir().mkpath(dir);
    const QString path = dir + u'/' + fileName;
    QFile::remove(path);
    TTemplateFile file(path);
    file.PutTemplates(import.Templates);
    const TTemplateFile reread(path);
    std::vector<TLoaded> out;
    for (const QString& category : reread.Categories())
        for (const QString& name : reread.UsableTemplates(category)) {
            // Each entry owns its own TPageInfo, and a failed load is reported here but the entry
            // is still returned.
            TLoaded loaded{category, name, std::make_unique<TPageInfo>()};
            EXPECT_TRUE(reread.LoadTemplate(category, name, *loaded.Info));
            out.push_back(std::move(loaded));
        }
    return out;
}

} // namespace

TEST(GlabelsImport, EachFigureAndUnitBecomesATemplateOnItsStock) {
    const TGlabelsImport import = ImportGlabelsTemplates(kFixtures + QStringLiteral("/stock-templates.xml"));
    const std::vector<TLoaded> loaded = loadAll(import, QStringLiteral("stock.dat"));

    struct Case {
        const char* category;
        const char* name;
        int outside, inside, paperType;
        double paperW, paperH, width, height, cr, holeW;
        int rows, cols;
        // x0 and y0 place the first label, and dx and dy are the pitch between columns and between
        // rows. For 5160 the last label is expected at 0.1875 + 2 × 2.75 = 5.6875 across and 0.5 +
        // 9 × 1 = 9.5 down.
        double x0, y0, dx, dy; // inches
    };
    const Case cases[] = {
        {"Avery US-Letter", "5160 Address Labels", 0, 2, 1, 8.5, 11, 2.625, 1, 0.125, 0, 10, 3, 0.1875, 0.5,
         2.75, 1},
        {"Avery US-Letter", "8160 Address Labels", 0, 2, 1, 8.5, 11, 2.625, 1, 0.125, 0, 10, 3, 0.1875, 0.5,
         2.75, 1},
        {"Avery A4", "L7163 Parcel Labels", 0, 2, 9, 8.2677, 11.6929, 3.9016, 1.5, 0.1312, 0, 7, 2, 0.1831,
         0.5965, 4.0, 1.5},
        {"Avery US-Letter", "22807 Round Labels", 1, 2, 1, 8.5, 11, 2, 2, 0, 0, 4, 3, 0.625, 0.625, 2.625,
         2.5},
        {"Avery US-Letter", "8293 Oval Labels", 1, 2, 1, 8.5, 11, 3, 2, 0, 0, 4, 2, 0.75, 0.75, 4, 2.5},
        {"Avery US-Letter", "5931 CD Labels", 1, 1, 1, 8.5, 11, 4.625, 4.625, 0, 1.625, 2, 1, 1.9375, 0.6875,
         0, 5},
        {"Brother Other", "DK-1201 Standard Address Labels 29mm x 90mm", 0, 2, 256, 1.1389, 3.5417, 1.1389,
         3.5417, 0.0976, 0, 1, 1, 0, 0, 0, 0},
    };
    // The counts must match exactly, so the fixture may yield no usable template beyond these
    // seven.
    ASSERT_EQ(loaded.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = std::find_if(loaded.begin(), loaded.end(), [&](const TLoaded& l) {
            return l.Category == QLatin1String(c.category) && l.Name == QLatin1String(c.name);
        });
        ASSERT_NE(it, loaded.end());
        const TPageInfo& info = *it->Info;
        EXPECT_EQ(info.OutsideFigure, c.outside);
        EXPECT_EQ(info.InsideFigure, c.inside);
        EXPECT_EQ(info.PaperType, c.paperType);
        EXPECT_NEAR(info.PaperWidth, c.paperW, 1e-3);
        EXPECT_NEAR(info.PaperHeight, c.paperH, 1e-3);
        EXPECT_NEAR(info.LabelWidth, c.width, 1e-3);
        EXPECT_NEAR(info.LabelHeight, c.height, 1e-3);
        EXPECT_NEAR(info.CR, c.cr, 1e-3);
        EXPECT_NEAR(info.InsideWidth, c.holeW, 1e-3);
        EXPECT_EQ(info.Rows, c.rows);
        EXPECT_EQ(info.Cols, c.cols);
        // Imported templates come back with AutoCalc off, so the stored Rows and Cols are the ones
        // used.
        EXPECT_FALSE(info.AutoCalc);
        // The stock's grid: first and last label where the catalogue puts them.
        const auto first = info.LabelCell(0);
        // For the single DK-1201 label, rows × cols − 1 is 0, so the first and last cell are the
        // same.
        const auto last = info.LabelCell(c.rows * c.cols - 1);
        ASSERT_TRUE(first && last);
        EXPECT_NEAR(first->X, c.x0, 1e-3);
        EXPECT_NEAR(first->Y, c.y0, 1e-3);
        // The expected value adds up x0 and several pitches, so a looser bound is allowed here
        // than for the first label.
        EXPECT_NEAR(last->X, c.x0 + (c.cols - 1) * c.dx, 2e-3);
        EXPECT_NEAR(last->Y, c.y0 + (c.rows - 1) * c.dy, 2e-3);
    }
}

TEST(GlabelsImport, WhatCannotBeExpressedIsSkippedByName) {
    const TGlabelsImport import = ImportGlabelsTemplates(kFixtures + QStringLiteral("/stock-templates.xml"));
    const char* skipped[] = {
        "Test two-layouts: several layouts",          "Test roll: continuous roll",
        "Test too-wide: label larger than the paper", "Test zero-height: label size zero",
        "Test no-columns: rows or columns below 1",   "Test off-the-sheet: labels run off",
        "Test overlapping: labels overlap",           "Test lost: the equivalent part nowhere was not found"};
    // On failure the message prints every skip reason, one per line.
    ASSERT_EQ(import.Skipped.size(), static_cast<qsizetype>(std::size(skipped)))
        << import.Skipped.join(u'\n').toStdString();
    for (const char* entry : skipped) {
        // A prefix match is used, so a reason may carry more text after the part checked here.
        const bool found = std::any_of(import.Skipped.begin(), import.Skipped.end(),
                                       [&](const QString& s) { return s.startsWith(QLatin1String(entry)); });
        EXPECT_TRUE(found) << entry;
    }
    EXPECT_EQ(import.CategoryCount(), 3);
    // Summary(3) lists at most three skipped entries; with 8 skipped this leaves 8 − 3 = 5 for the
    // closing "... and 5 more".
    const QString summary = import.Summary(3);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Imported 7 templates in 3 categories.\nSkipped 8:")))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral("... and 5 more")));
}

// The folder also holds the stock file, which is the only one counted as read. No template from a
// "Broken" category gets in, so a bad file is dropped as a whole rather than in part.
TEST(GlabelsImport, AFolderPassesOverABrokenFileWhole) {
    const TGlabelsImport import = ImportGlabelsTemplates(kFixtures);
    EXPECT_EQ(import.FilesRead, 1);
    EXPECT_EQ(import.Templates.size(), 7u);
    for (const auto& entry : import.Templates)
        EXPECT_FALSE(entry.Category.startsWith(QLatin1String("Broken")));
    EXPECT_TRUE(std::any_of(import.Skipped.begin(), import.Skipped.end(), [](const QString& s) {
        return s.startsWith(QLatin1String("broken-templates.xml: not a well-formed template file"));
    }));

    // A single broken file and a file that does not exist each give one skip entry and no
    // templates, without throwing.
    const TGlabelsImport single = ImportGlabelsTemplates(kFixtures + QStringLiteral("/broken-templates.xml"));
    EXPECT_TRUE(single.Templates.empty());
    EXPECT_EQ(single.Skipped.size(), 1);
    const TGlabelsImport missing = ImportGlabelsTemplates(kFixtures + QStringLiteral("/none.xml"));
    EXPECT_TRUE(missing.Templates.empty());
    EXPECT_EQ(missing.Skipped.size(), 1);
}

TEST(GlabelsImport, InstalledCatalogueComesOverAndFitsItsPaper) {
    const QString folder = GlabelsTemplateFolder();
    // The test is skipped when GlabelsTemplateFolder finds no installed data.
    if (folder.isEmpty()) GTEST_SKIP() << "glabels-data is not installed";
    const TGlabelsImport import = ImportGlabelsTemplates(folder);
    EXPECT_GT(import.Templates.size(), 1000u);
    // Fewer than a quarter as many refusals as imports.
    EXPECT_LT(import.Skipped.size(), static_cast<qsizetype>(import.Templates.size() / 4));
    const std::vector<TLoaded> loaded = loadAll(import, QStringLiteral("catalogue.dat"));
    // Every imported template must also load back from the stored file.
    EXPECT_EQ(loaded.size(), import.Templates.size());
    for (const TLoaded& l : loaded) {
        const TPageInfo& info = *l.Info;
        const auto last = info.LabelCell(info.LabelsPerPage() - 1);
        ASSERT_TRUE(last) << l.Name.toStdString();
        // The last label must end within 0.045 in of the paper's right and bottom edges.
        EXPECT_LE(last->X + info.LabelWidth, info.PaperWidth + 0.045)
            << l.Category.toStdString() << " / " << l.Name.toStdString();
        EXPECT_LE(last->Y + info.LabelHeight, info.PaperHeight + 0.045)
            << l.Category.toStdString() << " / " << l.Name.toStdString();
    }
}
