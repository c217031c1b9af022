/*
 * Drives the page-setup dialog through its named child widgets, as a user would, and checks both
 * the widgets and the working copy of the page info that the dialog edits. Each test gets a fresh
 * folder with a read-only copy of the shipped template file and a path for a user copy. It builds
 * a template store over the two, then prepares and shows the dialog on a default page info. A
 * timer-driven helper answers any modal box an edit opens and records its text, so tests can
 * assert on messages without blocking. The worked numbers assume the default sheet: 8.27 x 11.69
 * in paper, 2.50 x 1.50 in labels, 0.79 in left and right margins.
 */
#include "page/ui/PageSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace quill::page;
using namespace quill::page::ui;

namespace {

// SetUp copies this file into each test's folder and the dialog works on that copy, so saves and
// imports cannot change the file under the resources folder.
const QString kShipped = QStringLiteral(QUILL_TEST_FIXTURES "/../../resources/templates.dat");
// The first template in this category is 7 rows by 3 columns of 2.5 in labels, as the template and
// start-up tests check.
const QString kA4Address = QStringLiteral("A4 address and shipping labels");

// Answers every modal box an action opens, as a user would, and keeps their texts: message
// boxes get `button`, text prompts get `input` (an empty one cancels the prompt).
class TModalAnswers {
public:
    // Create the object before the action that opens a box: the box's own event loop blocks the
    // test, and only this timer's ticks inside that loop can close it. Answering stops when the
    // object goes out of scope and the timer is destroyed.
    explicit TModalAnswers(QMessageBox::StandardButton button = QMessageBox::Ok, QString input = {})
        : m_button(button), m_input(std::move(input)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(5);
    }
    // Holds the message-box text or the prompt's label for each answered box, in the order they
    // were answered.
    QStringList Texts;

private:
    // Runs every 5 ms. A tick with no modal widget, or with a modal of another type, does nothing,
    // so the helper can exist while no box is open.
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Texts << box->text();
            // When the box has no such button, for example a Yes/No question answered with the
            // default Ok, the box is rejected as if the user had closed it.
            if (QAbstractButton* b = box->button(m_button))
                b->click();
            else
                box->reject();
        } else if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
            Texts << prompt->labelText();
            // An empty input cancels the prompt, so a Save answered with the default input stores
            // nothing.
            if (m_input.isEmpty()) {
                prompt->reject();
            } else {
                prompt->setTextValue(m_input);
                prompt->accept();
            }
        }
    }
    QTimer m_timer;
    QMessageBox::StandardButton m_button;
    QString m_input;
};

// Fixture shared by every test below. The dialog edits its own working copy and touches `main`
// only when OK is pressed.
class PageSetup : public ::testing::Test {
protected:
    // The folder is named after the running test and is wiped first, so files left by an earlier
    // run never reach this one. The user copy lives in a subfolder that SetUp does not create.
    void SetUp() override {
        const QString root = QStringLiteral(QUILL_TEST_OUTPUT "/page-setup/") +
                             QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        shipped = root + QStringLiteral("/templates.dat");
        user = root + QStringLiteral("/user/templates.dat");
        QFile::copy(kShipped, shipped);
        // Making the shipped copy read-only means a save that wrote to it would fail. The save
        // test also compares its bytes before and after.
        QFile::setPermissions(shipped, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        store = std::make_unique<TTemplateStore>(shipped, user);
        dialog = std::make_unique<TFM_PageSetup>(*store);
        // Prepare loads the working copy from `main`. Tests that change `main` call Prepare again
        // before they edit.
        dialog->Prepare(main);
        dialog->show();
    }

    // Looks a widget up by object name. A missing widget records a failure that names it and still
    // returns the null pointer.
    template <class T> T* child(const char* name) {
        T* widget = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QDoubleSpinBox* length(const char* name) { return child<QDoubleSpinBox>(name); }
    // The dialog's working copy, which holds the values it accepted. A refused entry stays only in
    // its field.
    const TPageInfo& working() { return dialog->WorkingCopy(); }
    // Selects the category by exact text and then the row. Row -1 leaves no template current,
    // which the search test uses.
    void selectTemplate(const QString& category, int row) {
        auto* categories = child<QListWidget>("LST_Category");
        categories->setCurrentItem(categories->findItems(category, Qt::MatchExactly).value(0));
        child<QListWidget>("LST_Templates")->setCurrentRow(row);
    }

    // `user` is where saves and imports are expected to write. `shipped` is the read-only copy.
    QString shipped, user;
    TPageInfo main;
    std::unique_ptr<TTemplateStore> store;
    // Declared after `store`, so the dialog is destroyed before the store it was built on.
    std::unique_ptr<TFM_PageSetup> dialog;
};

} // namespace

TEST_F(PageSetup, OpensOnTheRoundedWorkingCopyWithItsRules) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Page Setup"));
    // Paper is A4 portrait in inches. The page-size label below shows it to two decimals.
    EXPECT_FLOAT_EQ(working().PaperWidth, 8.27f);
    EXPECT_FLOAT_EQ(length("SEDT_MarginLeft")->value(), 0.79);
    // Automatic calculation is on by default, so the row and column fields are read-only and show
    // computed counts.
    EXPECT_TRUE(child<QCheckBox>("CKBX_AutoCalc")->isChecked());
    EXPECT_FALSE(child<QSpinBox>("SEDT_Rows")->isEnabled());
    EXPECT_EQ(child<QSpinBox>("SEDT_Rows")->value(), 6);
    EXPECT_EQ(child<QSpinBox>("SEDT_Cols")->value(), 2);
    // The vertical style starts at "Center", which disables the gap field. Index 0 ("Custom")
    // enables it.
    EXPECT_FALSE(length("SEDT_VSpace")->isEnabled()); // "Center"
    EXPECT_FALSE(child<QCheckBox>("CKBX_Inside")->isChecked());
    EXPECT_FALSE(length("SEDT_InsideWidth")->isEnabled());
    // A default page info shows the first category, "Custom", and its "Custom" template. There
    // Save is enabled.
    EXPECT_EQ(child<QListWidget>("LST_Category")->currentItem()->text(), QStringLiteral("Custom"));
    EXPECT_EQ(child<QListWidget>("LST_Templates")->currentItem()->text(), QStringLiteral("Custom"));
    EXPECT_TRUE(child<QPushButton>("BTN_Save")->isEnabled());
    EXPECT_EQ(child<QLabel>("LAB_PaperSize")->text(), QStringLiteral("Paper Size: 8.27 x 11.69 in"));
    EXPECT_EQ(child<QLabel>("LAB_LabelSize")->text(), QStringLiteral("Label Size: 2.50 x 1.50 in"));
    // The printer combo is checked only on a machine without printers. It then holds one
    // placeholder entry, and the paper combo still shows the page info's paper.
    if (InstalledPrinters().isEmpty()) {
        auto* printers = child<QComboBox>("CBX_Printer");
        EXPECT_EQ(printers->count(), 1);
        EXPECT_EQ(printers->currentText(), QStringLiteral("No printers be found"));
        EXPECT_EQ(child<QComboBox>("CBX_Paper")->currentText(), QStringLiteral("A4"));
    }

    // Save and Delete belong to the first category only.
    selectTemplate(kA4Address, 0);
    // Both buttons are disabled here because the selected template is not in "Custom".
    EXPECT_FALSE(child<QPushButton>("BTN_Save")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("BTN_Delete")->isEnabled());
}

TEST_F(PageSetup, WithAutomaticCalculationAMarginRecomputesTheCounts) {
    length("SEDT_MarginTop")->setValue(3.0);
    EXPECT_FLOAT_EQ(working().MarginTop, 3.0f);
    // Working: 7.90 / 1.5 = 5.27, and the count is truncated to 5.
    EXPECT_EQ(working().Rows, 5); // (11.69 - 3 - 0.79) / 1.5
    EXPECT_EQ(child<QSpinBox>("SEDT_Rows")->value(), 5);

    // Unticked, the counts are the user's, within what fits; ticked again, they are computed.
    auto* autoCalc = child<QCheckBox>("CKBX_AutoCalc");
    // Unticking enables the count fields and leaves the current counts as they are.
    autoCalc->setChecked(false);
    EXPECT_TRUE(child<QSpinBox>("SEDT_Rows")->isEnabled());
    child<QSpinBox>("SEDT_Rows")->setValue(3);
    EXPECT_EQ(working().Rows, 3);
    length("SEDT_MarginTop")->setValue(1.0);
    // With automatic calculation off, a margin change leaves the user's count, even though 6 would
    // now fit.
    EXPECT_EQ(working().Rows, 3);
    autoCalc->setChecked(true);
    // Ticking again recomputes from the current margins: (11.69 - 1.0 - 0.79) / 1.5 = 6.6, so 6.
    EXPECT_EQ(working().Rows, 6);
    EXPECT_EQ(child<QSpinBox>("SEDT_Rows")->value(), 6);
    EXPECT_FALSE(child<QSpinBox>("SEDT_Rows")->isEnabled());
}

TEST_F(PageSetup, ARefusedValueStaysInItsFieldAndNotInThePageInfo) {
    // Each case prepares the dialog again from `main` with the given mode, so every case starts
    // from the same page info.
    struct Case {
        bool autoCalc;
        const char* field;
        double value;
        const char* message;
        // Pointer to the page-info field that must keep its value after the refusal.
        float TPageInfo::*kept;
    };
    // Worked rooms for fixed counts: left is 8.27 - 0.79 - 2 x 2.5 = 2.48, top is 11.69 - 0.79 - 6
    // x 1.5 = 1.90. Right 0.8 and bottom 1.0 are refused because, without automatic calculation,
    // these two may only shrink from 0.79.
    const Case cases[] = {
        {true, "SEDT_MarginLeft", 7.5, "Margin left is too large", &TPageInfo::MarginLeft},
        {false, "SEDT_MarginLeft", 2.6, "Margin left is too large", &TPageInfo::MarginLeft}, // room 2.48
        {true, "SEDT_MarginTop", 10.9, "Margin top too large", &TPageInfo::MarginTop},
        {false, "SEDT_MarginTop", 2.0, "Margin top is too large", &TPageInfo::MarginTop}, // room 1.90
        {false, "SEDT_MarginRight", 0.8, "Margin right is too large", &TPageInfo::MarginRight},
        {false, "SEDT_MarginBottom", 1.0, "Margin bottom is too large", &TPageInfo::MarginBottom},
        {true, "SEDT_LabelWidth", 6.7, "Label width is too large", &TPageInfo::LabelWidth},
        {false, "SEDT_LabelHeight", 10.2, "Label Height is too large", &TPageInfo::LabelHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.autoCalc ? " auto" : " fixed"));
        main.SetAutoCalc(c.autoCalc);
        dialog->Prepare(main);
        const float before = working().*c.kept;
        // Created before the edit so the refusal box is answered while setValue is still running.
        TModalAnswers answers;
        length(c.field)->setValue(c.value);
        // Exactly one message per refusal. A second box would mean the field's own change was
        // handled twice.
        EXPECT_EQ(answers.Texts, QStringList{QLatin1String(c.message)});
        EXPECT_FLOAT_EQ(working().*c.kept, before);
        // The refused value stays in the field, so the user can correct it instead of retyping it.
        EXPECT_DOUBLE_EQ(length(c.field)->value(), c.value);
    }

    // Too many rows: the field gets what fits, the page info keeps its count.
    main.SetAutoCalc(false);
    dialog->Prepare(main);
    TModalAnswers answers;
    // Seven 1.5 in rows do not fit under the current margins. The field is set back to the largest
    // count that fits, and the page info keeps that count.
    child<QSpinBox>("SEDT_Rows")->setValue(7);
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Too many rows!")});
    EXPECT_EQ(child<QSpinBox>("SEDT_Rows")->value(), 6);
    EXPECT_EQ(working().Rows, 6);
}

// In fixed mode a smaller right or bottom margin is accepted silently. The label width still
// recomputes the column count, which the next checks show.
TEST_F(PageSetup, WithoutAutomaticCalculationRightAndBottomOnlyShrinkAndLabelWidthStillCounts) {
    main.SetAutoCalc(false);
    dialog->Prepare(main);
    TModalAnswers answers;
    length("SEDT_MarginRight")->setValue(0.5);
    length("SEDT_MarginBottom")->setValue(0.25);
    // Both margins shrink, so no message is raised and the counts are left alone.
    EXPECT_TRUE(answers.Texts.isEmpty());
    EXPECT_FLOAT_EQ(working().MarginRight, 0.5f);
    EXPECT_FLOAT_EQ(working().MarginBottom, 0.25f);
    EXPECT_EQ(working().Rows, 6);

    length("SEDT_LabelWidth")->setValue(3.5);
    // Working: 6.98 / 3.5 = 1.99, truncated to 1, even though automatic calculation is off.
    EXPECT_EQ(working().Cols, 1); // (8.27 - 0.79 - 0.5) / 3.5
    EXPECT_EQ(child<QSpinBox>("SEDT_Cols")->value(), 1);

    // A gap under "Custom" is checked against the gap that would fill the page.
    child<QComboBox>("CBX_VStyle")->setCurrentIndex(0);
    EXPECT_TRUE(length("SEDT_VSpace")->isEnabled());
    length("SEDT_VSpace")->setValue(0.3); // room: (11.69 - 0.79 - 0.25 - 9) / 5 = 0.33
    EXPECT_FLOAT_EQ(working().VSpace, 0.3f);
    // 0.4 is over the 0.33 room worked above, so it is refused with a message and the page info
    // keeps 0.3.
    length("SEDT_VSpace")->setValue(0.4);
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("V space is too large")});
    EXPECT_FLOAT_EQ(working().VSpace, 0.3f);
}

// Four different margins make the mapping visible. Landscape puts the old top on the left, the old
// left on top, the old bottom on the right and the old right at the bottom.
TEST_F(PageSetup, LandscapeTurnsTheSixByTwoExample) {
    main.MarginLeft = 0.5f;
    main.MarginTop = 0.7f;
    main.MarginRight = 0.6f;
    main.MarginBottom = 0.8f;
    dialog->Prepare(main);
    ASSERT_EQ(working().Rows, 6);
    ASSERT_EQ(working().Cols, 2);
    // Landscape swaps the paper sides, the label sides and the row and column counts. Each field
    // and label is refreshed to match.
    child<QRadioButton>("RBTN_Landscape")->click();

    EXPECT_EQ(working().Orientation, 1);
    EXPECT_FLOAT_EQ(working().PaperWidth, 11.69f);
    EXPECT_FLOAT_EQ(working().PaperHeight, 8.27f);
    EXPECT_EQ(working().Rows, 2);
    EXPECT_EQ(working().Cols, 6);
    EXPECT_FLOAT_EQ(working().LabelWidth, 1.5f);
    EXPECT_FLOAT_EQ(working().LabelHeight, 2.5f);
    EXPECT_FLOAT_EQ(working().MarginLeft, 0.7f);
    EXPECT_FLOAT_EQ(working().MarginTop, 0.5f);
    EXPECT_FLOAT_EQ(working().MarginRight, 0.8f);
    EXPECT_FLOAT_EQ(working().MarginBottom, 0.6f);
    EXPECT_EQ(child<QSpinBox>("SEDT_Rows")->value(), 2);
    EXPECT_EQ(child<QSpinBox>("SEDT_Cols")->value(), 6);
    EXPECT_DOUBLE_EQ(length("SEDT_LabelWidth")->value(), 1.5);
    EXPECT_DOUBLE_EQ(length("SEDT_MarginLeft")->value(), 0.7);
    EXPECT_TRUE(child<QRadioButton>("RBTN_Landscape")->isChecked());
    EXPECT_EQ(child<QLabel>("LAB_PaperSize")->text(), QStringLiteral("Paper Size: 11.69 x 8.27 in"));

    // Going back to portrait undoes the turn, so the original counts, paper and margins return.
    child<QRadioButton>("RBTN_Portrait")->click();
    EXPECT_EQ(working().Rows, 6);
    EXPECT_FLOAT_EQ(working().PaperWidth, 8.27f);
    EXPECT_FLOAT_EQ(working().MarginLeft, 0.5f);
}

TEST_F(PageSetup, AnEditAfterATemplateShowsCustomAgain) {
    selectTemplate(kA4Address, 0);
    // Selecting a template stores its category name in TemplateDir and its layout in the counts.
    EXPECT_EQ(QString::fromStdString(working().TemplateDir), kA4Address);
    EXPECT_EQ(working().Rows, 7);
    EXPECT_EQ(working().Cols, 3);
    EXPECT_EQ(child<QSpinBox>("SEDT_Rows")->value(), 7);

    // The fill order is not part of the stock: it keeps the template.
    child<QComboBox>("CBX_OrderDirection")->setCurrentIndex(1);
    // The order combo's index 1 stores order 4. The template's names stay because the fill order
    // is not part of the stock.
    EXPECT_EQ(working().Order, 4);
    EXPECT_EQ(QString::fromStdString(working().TemplateDir), kA4Address);

    // Any change to the stock's geometry turns the page back into "Custom". The lists follow, and
    // Delete becomes available again.
    length("SEDT_LabelHeight")->setValue(1.4);
    EXPECT_EQ(working().TemplateDir, "Custom");
    EXPECT_EQ(working().TemplateName, "Custom");
    EXPECT_EQ(child<QListWidget>("LST_Category")->currentRow(), 0);
    EXPECT_EQ(child<QListWidget>("LST_Templates")->currentItem()->text(), QStringLiteral("Custom"));
    EXPECT_TRUE(child<QPushButton>("BTN_Delete")->isEnabled());
}

// The shipped file's bytes are read first, so the end of the test can prove no save or delete
// wrote to them.
TEST_F(PageSetup, SaveAndDeleteWorkOnTheUsersCopyOnly) {
    const QByteArray shippedBefore = [&] {
        QFile f(shipped);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    { // The first template of "Custom" cannot be deleted: no question is even asked.
        TModalAnswers answers(QMessageBox::Yes);
        // Deleting the first template of "Custom" does nothing, and no user copy is created.
        child<QPushButton>("BTN_Delete")->click();
        EXPECT_TRUE(answers.Texts.isEmpty());
        EXPECT_FALSE(QFile::exists(user));
    }
    { // A name that exists is refused.
        TModalAnswers answers(QMessageBox::Ok, QStringLiteral("Custom"));
        child<QPushButton>("BTN_Save")->click();
        // The prompt comes first and the refusal second. Nothing is written because the name is
        // already taken.
        EXPECT_EQ(answers.Texts, (QStringList{QStringLiteral("Please give a name for this template:"),
                                              QStringLiteral("This name has been exist!")}));
        EXPECT_FALSE(QFile::exists(user));
    }
    length("SEDT_LabelWidth")->setValue(3.0);
    {
        TModalAnswers answers(QMessageBox::Ok, QStringLiteral("Three inch"));
        child<QPushButton>("BTN_Save")->click();
        // A new name gets only the prompt, with no refusal and no confirmation box.
        EXPECT_EQ(answers.Texts.size(), 1);
    }
    auto* list = child<QListWidget>("LST_Templates");
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Three inch"));
    // After a save the store reads from the user copy, and the new template is the current one.
    EXPECT_TRUE(store->UsingUserCopy());
    ASSERT_TRUE(TTemplateFile(user).Value(QStringLiteral("Custom"), QStringLiteral("Three inch")));
    EXPECT_EQ(
        TTemplateFile(user).Value(QStringLiteral("Custom"), QStringLiteral("Three inch"))->substr(0, 10),
        "0,3.00,1.5");
    {
        TModalAnswers answers(QMessageBox::No);
        child<QPushButton>("BTN_Delete")->click();
        EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Are you sure delete this template?")});
        // Answering No keeps both entries: "Custom" and "Three inch".
        EXPECT_EQ(list->count(), 2);
    }
    {
        TModalAnswers answers(QMessageBox::Yes);
        // Yes removes the entry from the list and from the user file.
        child<QPushButton>("BTN_Delete")->click();
        EXPECT_EQ(list->count(), 1);
        EXPECT_FALSE(TTemplateFile(user).Value(QStringLiteral("Custom"), QStringLiteral("Three inch")));
    }
    QFile f(shipped);
    f.open(QIODevice::ReadOnly);
    // The shipped copy still has the bytes read at the start.
    EXPECT_EQ(f.readAll(), shippedBefore);
}

TEST_F(PageSetup, OkCopiesBackCancelAndEscapeDoNot) {
    length("SEDT_LabelWidth")->setValue(3.0);
    // Cancel rejects the dialog, and `main` keeps the width it had.
    child<QPushButton>("BTN_Cancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FLOAT_EQ(main.LabelWidth, 2.5f);

    // Each round prepares and shows the dialog again, because the previous round closed it.
    dialog->Prepare(main);
    dialog->show();
    EXPECT_FLOAT_EQ(working().LabelWidth, 2.5f);
    length("SEDT_LabelWidth")->setValue(3.0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape rejects the dialog the same way Cancel does.
    QApplication::sendEvent(dialog.get(), &escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FLOAT_EQ(main.LabelWidth, 2.5f);

    dialog->Prepare(main);
    dialog->show();
    length("SEDT_LabelWidth")->setValue(3.0);
    child<QPushButton>("BTN_OK")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(main.LabelWidth, 3.0f);
    // With the width copied back, automatic calculation gives (8.27 - 0.79 - 0.79) / 3.0 = 2.23,
    // so 2 columns.
    EXPECT_EQ(main.Cols, 2);
    EXPECT_EQ(main.TemplateName, "Custom");
}

TEST_F(PageSetup, HelpAsksForTheLabelSettingTopic) {
    QString topic;
    // ShowHelp is a replaceable callback, so the test records the topic instead of opening help.
    dialog->ShowHelp = [&](const QString& t) { topic = t; };
    child<QPushButton>("BTN_Help")->click();
    EXPECT_EQ(topic, QStringLiteral("labelsetting.htm"));
}

TEST_F(PageSetup, LengthsShowInTheDesignUnit) {
    // Lengths stay in inches in the page info and are shown multiplied by the factor. Example:
    // 8.27 x 2.54 = 21.01 and 0.79 x 2.54 = 2.01.
    dialog->SetUnitFactor(2.54);
    EXPECT_EQ(child<QLabel>("LAB_PaperSize")->text(), QStringLiteral("Paper Size: 21.01 x 29.69 cm"));
    EXPECT_EQ(child<QLabel>("LAB_LabelSize")->text(), QStringLiteral("Label Size: 6.35 x 3.81 cm"));
    EXPECT_DOUBLE_EQ(length("SEDT_MarginLeft")->value(), 2.01);
    length("SEDT_LabelHeight")->setValue(3.0);
    // A value typed in centimetres is stored divided by the factor: 3.0 / 2.54 in.
    EXPECT_NEAR(working().LabelHeight, 3.0 / 2.54, 1e-6);
    dialog->SetUnitFactor(25.4);
    // The stored 1.181 in label height shows as 30.00 mm under a factor of 25.4.
    EXPECT_EQ(child<QLabel>("LAB_LabelSize")->text(), QStringLiteral("Label Size: 63.50 x 30.00 mm"));
}

TEST_F(PageSetup, SearchFiltersTheTemplatesAsTheUserTypes) {
    selectTemplate(kA4Address, -1);
    auto* list = child<QListWidget>("LST_Templates");
    const int all = list->count();
    ASSERT_GT(all, 3);
    // Filtering hides the items that do not match rather than removing them, so the count stays
    // `all`.
    child<QLineEdit>("EDT_Search")->setText(QStringLiteral("99.1"));
    int shown = 0;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden()) {
            ++shown;
            EXPECT_TRUE(list->item(i)->text().contains(QStringLiteral("99.1")));
        }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, all);
    // Clearing the text shows every item again.
    child<QLineEdit>("EDT_Search")->clear();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_FALSE(list->item(i)->isHidden());
}

TEST_F(PageSetup, ImportedStockIsListedAndLoads) {
    TModalAnswers answers;
    // The summary is returned and also shown in a box, so the answer helper must exist before the
    // call.
    const QString summary =
        dialog->ImportTemplates(QStringLiteral(QUILL_TEST_FIXTURES "/glabels/stock-templates.xml"));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Imported 7 templates in 3 categories.")));
    EXPECT_EQ(answers.Texts, QStringList{summary});
    // Imported stock is stored in the user copy, and the new categories appear in the category
    // list once each.
    EXPECT_TRUE(store->UsingUserCopy());
    auto* categories = child<QListWidget>("LST_Category");
    ASSERT_EQ(categories->findItems(QStringLiteral("Avery US-Letter"), Qt::MatchExactly).size(), 1);
    selectTemplate(QStringLiteral("Avery US-Letter"), 0);
    EXPECT_EQ(working().TemplateName, "5160 Address Labels");
    EXPECT_EQ(working().Rows, 10);
    EXPECT_EQ(working().Cols, 3);
}

TEST_F(PageSetup, StartUpLoadsTheDefaultTemplateIntoThePageInfo) {
    TPageInfo startUp;
    // An unknown stock returns false, and the page info still names the "Custom" category.
    EXPECT_FALSE(dialog->LoadDefaultTemplate(kA4Address, QStringLiteral("No such stock"), startUp));
    EXPECT_EQ(startUp.TemplateDir, "Custom");
    ASSERT_TRUE(
        dialog->LoadDefaultTemplate(kA4Address, QStringLiteral("63.5 x 38.1 mm, 21 per sheet"), startUp));
    EXPECT_EQ(QString::fromStdString(startUp.TemplateDir), kA4Address);
    EXPECT_EQ(startUp.Rows, 7);
    EXPECT_EQ(startUp.Cols, 3);
    EXPECT_FLOAT_EQ(startUp.LabelWidth, 2.5f);
}

TEST_F(PageSetup, TheMiniatureOutlinesEverySlotWhereLabelCellPutsIt) {
    auto* view = dialog->findChild<TMiniatureView*>(QStringLiteral("IMG_Preview"));
    ASSERT_NE(view, nullptr);
    // Logical dots per inch: the scale times this value gives pixels per inch of paper.
    const double s = view->logicalDpiX();
    const TMiniature& miniature = view->Miniature();
    const QImage image = miniature.Image;
    // Portrait: the height is 80 % of the box, the scale four decimals.
    EXPECT_EQ(image.height(), static_cast<int>(view->contentsRect().height() * 0.8));
    // Working: the scale is image height / dpi / paper height, rounded to four decimals.
    EXPECT_DOUBLE_EQ(miniature.Scale, std::round(image.height() / s / working().PaperHeight * 10000) / 10000);
    const double px = miniature.Scale * s;
    EXPECT_EQ(image.width(), static_cast<int>(working().PaperWidth * px));

    // Accepts a grey pixel (equal red, green and blue, each at least 150, not white) anywhere in
    // the 3 x 3 block around the point. This allows for an outline that lands one pixel off the
    // computed position.
    const auto silverNear = [&](double x, double y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = image.pixelColor(static_cast<int>(std::floor(x)) + dx,
                                                  static_cast<int>(std::floor(y)) + dy);
                if (c != Qt::white && c.red() == c.green() && c.green() == c.blue() && c.red() >= 150)
                    return true;
            }
        return false;
    };
    // For every slot, the midpoints of its four edges must touch the outline and its centre must
    // stay white.
    for (int k = 0; k < working().LabelsPerPage(); ++k) {
        SCOPED_TRACE(k);
        const TLabelCell cell = *working().LabelCell(k);
        const double left = cell.X * px, top = cell.Y * px;
        const double w = working().LabelWidth * px, h = working().LabelHeight * px;
        EXPECT_TRUE(silverNear(left + w / 2, top));
        EXPECT_TRUE(silverNear(left + w / 2, top + h));
        EXPECT_TRUE(silverNear(left, top + h / 2));
        EXPECT_TRUE(silverNear(left + w, top + h / 2));
        EXPECT_EQ(image.pixelColor(static_cast<int>(left + w / 2), static_cast<int>(top + h / 2)),
                  QColor(Qt::white));
    }
    // Nothing is drawn in the left margin, where no slot reaches.
    const int marginColumn = static_cast<int>(0.5 * px);
    // The checked column lies at 0.5 in, inside the 0.79 in left margin, so no slot reaches it.
    for (int y = 0; y < image.height(); ++y)
        ASSERT_EQ(image.pixelColor(marginColumn, y), QColor(Qt::white)) << y;

    // A highlighted margin: the printable area as a red dotted rectangle.
    dialog->DrawMiniature(THighlight::MarginLeft);
    // After highlighting, the view holds a new image, so it is fetched again rather than read from
    // `image`.
    const QImage& marked = view->Miniature().Image;
    const int leftLine = static_cast<int>(std::lround(px * working().MarginLeft));
    const int rightLine = marked.width() - static_cast<int>(std::lround(px * working().MarginRight)) - 1;
    int redLeft = 0, redRight = 0;
    // Only the middle half of the height is counted. A dotted line covers more than an eighth of
    // it but less than half, and a solid line would cover all of it.
    for (int y = marked.height() / 4; y < marked.height() * 3 / 4; ++y) {
        redLeft += marked.pixelColor(leftLine, y) == QColor(Qt::red);
        redRight += marked.pixelColor(rightLine, y) == QColor(Qt::red);
    }
    EXPECT_GT(redLeft, marked.height() / 8);
    EXPECT_LT(redLeft, marked.height() / 2); // dotted, not solid
    EXPECT_GT(redRight, marked.height() / 8);

    // The order: numbers in black at the labels' centres.
    const auto darkIn = [&](const QImage& img, int k) {
        // Counts dark pixels inside a slot, 2 px in from the edges so the outline is not counted.
        const TLabelCell cell = *working().LabelCell(k);
        int dark = 0;
        for (int y = static_cast<int>(cell.Y * px) + 2;
             y < static_cast<int>((cell.Y + working().LabelHeight) * px) - 2; ++y)
            for (int x = static_cast<int>(cell.X * px) + 2;
                 x < static_cast<int>((cell.X + working().LabelWidth) * px) - 2; ++x)
                dark += img.pixelColor(x, y).lightness() < 100;
        return dark;
    };
    // The default order draws no numbers, so the first slot has no dark pixels.
    EXPECT_EQ(darkIn(image, 0), 0);
    // The start combo's index 3 stores order 3, and numbers are then drawn in the slots.
    child<QComboBox>("CBX_OrderStart")->setCurrentIndex(3);
    EXPECT_EQ(working().Order, 3);
    EXPECT_GT(darkIn(view->Miniature().Image, 0), 0);
}
