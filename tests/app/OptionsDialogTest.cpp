/*
 * Exercises the options dialog against a small template file written to a temporary folder before
 * each test. The fixture writes that file, loads it into a template list and builds the dialog
 * over the list. Each test then drives the dialog through Fill, Store or Execute and reads its
 * child widgets back by object name. Execute runs a modal loop, so edits made during it are queued
 * on a zero-delay timer and end by closing the dialog.
 */
#include "app/OptionsDialog.h"
#include "page/Templates.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using quill::app::TFM_Options;
using quill::app::TOptionValues;

namespace {

// One record reused for every template entry; the tests check only entry names, so its fields are
// never read here.
const char* kRecord = "2.5,1.5,0,0,2,0,0,0,0.1,0.1,0.1,0.1,0.1,0.1,1,1,0,0,9,21.0,29.7,0,0,0";

class OptionsDialog : public ::testing::Test {
protected:
    // Owns the temporary folder, which is removed when the fixture is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<quill::page::TTemplateFile> templates;
    // Declared after the template list, so it is destroyed first and never outlives the list whose
    // pointer it was given.
    std::unique_ptr<TFM_Options> dialog;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.filePath(QStringLiteral("templates.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two categories of two entries each, in file order; the first key of the second category
        // has spaces around it, which the dialog is expected to trim.
        f.write(QByteArray("[Custom]\r\nCustom=") + kRecord + "\r\nSmall=" + kRecord +
                "\r\n[Avery]\r\n L7160 =" + kRecord + "\r\nL7163=" + kRecord + "\r\n");
        // Closing flushes the written bytes before the template list reads the file.
        f.close();
        templates = std::make_unique<quill::page::TTemplateFile>(f.fileName());
        dialog = std::make_unique<TFM_Options>(templates.get());
    }

    // Looks a child up by object name; a missing one records a failure that names it and yields
    // null.
    template <class T> T* control(const char* name) {
        T* w = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

} // namespace

TEST_F(OptionsDialog, LooksAsDesigned) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(dialog->size(), QSize(414, 408));
    auto* unit = control<QComboBox>("CBX_Unit");
    ASSERT_EQ(unit->count(), 3);
    EXPECT_EQ(unit->itemText(0), QStringLiteral("Inch"));
    EXPECT_EQ(unit->itemText(1), QStringLiteral("Centimeter"));
    EXPECT_EQ(unit->itemText(2), QStringLiteral("Millimeter"));
    EXPECT_EQ(control<QSpinBox>("SEDT_Recent")->minimum(), 3);
    EXPECT_EQ(control<QSpinBox>("SEDT_Recent")->maximum(), 999);
    // Before any Fill, the two template combos are disabled within the dialog.
    EXPECT_FALSE(control<QComboBox>("CBX_TemplatesDir")->isEnabledTo(dialog.get()));
    EXPECT_FALSE(control<QComboBox>("CBX_Templates")->isEnabledTo(dialog.get()));
}

TEST_F(OptionsDialog, FillAndStoreRoundTrip) {
    struct Case {
        int storedUnit, shownUnit;
        int storedCount, shownCount;
    };
    // Each case pairs a stored value with what the dialog shows and stores back: a count of 0
    // rises to the spin box minimum of 3, 5000 falls to the maximum of 999, and unit 7, past the
    // three entries, shows as index 1.
    for (Case c : {Case{0, 0, 0, 3}, Case{1, 1, 10, 10}, Case{2, 2, 999, 999}, Case{7, 1, 5000, 999}}) {
        TOptionValues v;
        v.DesignUnits = c.storedUnit;
        v.RecentFileCount = c.storedCount;
        v.DefaultSavePath = QStringLiteral("/home/someone/labels");
        dialog->Fill(v);
        EXPECT_EQ(control<QComboBox>("CBX_Unit")->currentIndex(), c.shownUnit);
        EXPECT_EQ(control<QSpinBox>("SEDT_Recent")->value(), c.shownCount);
        EXPECT_EQ(control<QLineEdit>("Edt_DefPath")->text(), v.DefaultSavePath);
        TOptionValues out;
        dialog->Store(out);
        EXPECT_EQ(out.DesignUnits, c.shownUnit);
        EXPECT_EQ(out.RecentFileCount, c.shownCount);
        EXPECT_EQ(out.DefaultSavePath, v.DefaultSavePath);
        // The names were left empty, so the first category and its first entry are selected, and
        // both are named Custom in the fixture file.
        EXPECT_EQ(out.DefaultTemplateDir, QStringLiteral("Custom"));
        EXPECT_EQ(out.DefaultTemplate, QStringLiteral("Custom"));
    }
}

TEST_F(OptionsDialog, TemplateListsSelectTheStoredNames) {
    auto* dirs = control<QComboBox>("CBX_TemplatesDir");
    auto* names = control<QComboBox>("CBX_Templates");
    TOptionValues v;
    v.DefaultTemplateDir = QStringLiteral("Avery");
    v.DefaultTemplate = QStringLiteral("L7163");
    dialog->Fill(v);
    // Two sections in the file give two categories.
    EXPECT_EQ(dirs->count(), 2);
    EXPECT_EQ(dirs->currentText(), QStringLiteral("Avery"));
    EXPECT_EQ(names->itemText(0), QStringLiteral("L7160")); // trimmed
    EXPECT_EQ(names->currentText(), QStringLiteral("L7163"));

    // A category change lists its templates and selects the first.
    dirs->setCurrentIndex(0);
    // The first category holds Custom and Small, in file order.
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(names->currentText(), QStringLiteral("Custom"));
    TOptionValues out;
    dialog->Store(out);
    EXPECT_EQ(out.DefaultTemplateDir, QStringLiteral("Custom"));

    // Empty names select the first entries.
    v.DefaultTemplateDir.clear();
    v.DefaultTemplate.clear();
    dialog->Fill(v);
    EXPECT_EQ(dirs->currentIndex(), 0);
    EXPECT_EQ(names->currentIndex(), 0);

    // Names that are not there select nothing, and OK keeps them.
    struct Case {
        const char* dir;
        const char* name;
    };
    // An unknown category, a category differing only in letter case (so matching is
    // case-sensitive), and an unknown template in a known category.
    for (Case c : {Case{"Gone", "Custom"}, Case{"avery", "L7163"}, Case{"Avery", "Gone"}}) {
        v.DefaultTemplateDir = QLatin1String(c.dir);
        v.DefaultTemplate = QLatin1String(c.name);
        dialog->Fill(v);
        TOptionValues kept = v;
        dialog->Store(kept);
        EXPECT_EQ(kept.DefaultTemplateDir, v.DefaultTemplateDir);
        EXPECT_EQ(kept.DefaultTemplate, v.DefaultTemplate);
    }
    // After the last case the category is found but the template is not, so the template combo has
    // no selection.
    EXPECT_EQ(names->currentIndex(), -1);
}

TEST_F(OptionsDialog, OkStoresAndEscapeOrCancelStoresNothing) {
    TOptionValues v;
    v.DefaultSavePath = QStringLiteral("/tmp");
    // Queues the edit to run once Execute's modal loop is spinning; finish is captured by value
    // because editThen returns before the timer fires.
    auto editThen = [&](std::function<void()> finish) {
        QTimer::singleShot(0, dialog.get(), [&, finish] {
            control<QComboBox>("CBX_Unit")->setCurrentIndex(0);
            control<QSpinBox>("SEDT_Recent")->setValue(12);
            finish();
        });
    };
    editThen([&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &esc);
    });
    // Escape rejects the dialog, so Execute reports false and leaves v as it was.
    EXPECT_FALSE(dialog->Execute(v));
    editThen([&] { control<QPushButton>("BTN_Cancel")->click(); });
    EXPECT_FALSE(dialog->Execute(v));
    // Both cancelled runs left the values of a freshly built TOptionValues, not the unit 0 and
    // count 12 entered during them.
    EXPECT_EQ(v.DesignUnits, 1);
    EXPECT_EQ(v.RecentFileCount, 0);

    editThen([&] { control<QPushButton>("BTN_OK")->click(); });
    EXPECT_TRUE(dialog->Execute(v));
    EXPECT_EQ(v.DesignUnits, 0);
    EXPECT_EQ(v.RecentFileCount, 12);
    // A field the run did not edit goes back out as it came in.
    EXPECT_EQ(v.DefaultSavePath, QStringLiteral("/tmp"));
}

TEST_F(OptionsDialog, BrowseReplacesThePathOnlyWhenAFolderIsChosen) {
    QString startedIn = QStringLiteral("unset");
    QString answer = dir.path();
    // Replaces the folder chooser with a lambda that records the start folder and returns answer.
    dialog->ChooseFolder = [&](const QString& start) {
        startedIn = start;
        return answer;
    };
    TOptionValues v;
    v.DefaultSavePath = QStringLiteral("/no/such/folder");
    dialog->Fill(v);
    control<QPushButton>("BTN_Browse")->click();
    // The stored path does not exist, and the test expects the chooser to start from an empty
    // folder rather than from that path.
    EXPECT_TRUE(startedIn.isEmpty());
    EXPECT_EQ(control<QLineEdit>("Edt_DefPath")->text(), dir.path());
    // An empty answer means no folder was chosen, so the shown path must stay.
    answer.clear();
    control<QPushButton>("BTN_Browse")->click();
    // The second choice starts from the path the first one put in the box.
    EXPECT_EQ(startedIn, dir.path());
    EXPECT_EQ(control<QLineEdit>("Edt_DefPath")->text(), dir.path());
}
