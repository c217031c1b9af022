// The object properties dialog and the data source dialog driven through their widgets: what they
// load, what OK writes and refuses, and a barcode bound through the dialog printing each row.

#define ZX_USE_UTF8
#include "app/ObjectProperties.h"
#include "app/DataSourceDialog.h"
#include "data/Datasheet.h"
#include "draw/BarcodeShape.h"
#include "draw/CanvasTestSupport.h"
#include "draw/DateTimeFunctions.h"
#include "page/PageRenderer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

using namespace quill;
using namespace quill::draw;
using quill::app::TFM_DataSourceWzd;
using quill::app::TFM_MorePros;
using quill::draw::test::shapeMarkup;

namespace {

// A canvas from CanvasFixture, one properties dialog reused across opens, and a two-column,
// two-row datasheet that the data-field, preview and print tests bind to.
class ObjectProperties : public quill::draw::test::CanvasFixture {
protected:
    // One dialog serves every open(), so the tests also check that loading a new shape resets what
    // the previous load left.
    TFM_MorePros dialog;
    data::TDatasheet sheet;
    QStringList errors;

    void SetUp() override {
        CanvasFixture::SetUp();
        // RenameColumn and AddColumn return an error text, empty on success; column 1 becomes Code
        // and column 2 Name, and FillDown writes two rows into each.
        ASSERT_TRUE(sheet.RenameColumn(1, "Code").isEmpty());
        ASSERT_TRUE(sheet.AddColumn("Name").isEmpty());
        sheet.FillDown(1, 1, {"ROW-1", "ROW-22"});
        sheet.FillDown(2, 1, {"first", "second"});
        // Makes the second data row current; bound values such as "second" and "ROW-22" come from
        // it.
        sheet.SetCurrentCell(1, 2);
        // 2.54 is the length factor: the dialog shows stored lengths multiplied by it, so a stored
        // 0.01 reads 0.0254.
        dialog.SetContext(&sheet, 2.54);
        dialog.ShowError = [this](const QString& m) { errors << m; };
        dialog.ShowHelp = [](const QString&) {};
    }

    // Finds a widget by object name; EXPECT_NE names any widget that is missing.
    template <class T> T* w(const char* name) {
        T* found = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void clickOk() { w<QPushButton>("BTN_OK")->click(); }
    void choose(const char* radio) { w<QRadioButton>(radio)->click(); }

    // The new shape spans -1 to 1 by -0.5 to 0.5, with more placed inside its element; the shape
    // just added is the current one, so it is returned.
    TBaseShape* add(int kind, const char* element, const std::string& more) {
        EXPECT_TRUE(canvas.AddShapeFromMarkup(kind, shapeMarkup(element, -1, -0.5, 1, 0.5, {}, more)));
        return canvas.CurrentShape();
    }
    // Builds a barcode with constant data; extra is placed inside the BarcodeProperty tag, so it
    // needs its own leading space, as in " AddCheckChar='0'".
    TxBarcode* addBarcode(const char* type, const char* value = "12345", const std::string& extra = {}) {
        return static_cast<TxBarcode*>(
            add(skBarcode, "Barcode",
                std::string("<DataProperty DataValue='") + value +
                    "' DataExpression='' DataOrigin='0'/><BarcodeProperty BarType='" + type + "'" + extra +
                    "></BarcodeProperty>"));
    }
    TText* addText() {
        return static_cast<TText*>(
            add(skText, "Text", "<DataProperty DataValue='Hello' DataExpression='' DataOrigin='0'/>"));
    }
    // Clears errors so each step sees only its own refusals, and shows the dialog because the
    // visibility checks need it shown.
    void open(TBaseShape* shape) {
        errors.clear();
        dialog.LoadFromShape(shape);
        dialog.show();
    }
};

TEST_F(ObjectProperties, EnablingFollowsTheSymbology) {
    struct Case {
        int index;
        int page; // 0 linear, 1 PDF417, 2 MaxiCode
        bool supplement, tall, bearer, check;
    };
    // Each row gives a type index, the page it shows and whether the supplement button and the
    // tall-bar, bearer-bar and checksum boxes are enabled.
    const Case cases[] = {
        {0, 0, true, true, false, false},    {3, 0, true, true, false, false},
        {4, 0, false, false, true, true},    {5, 0, false, false, false, false},
        {6, 0, false, false, false, true},   {9, 0, false, false, false, true},
        {10, 1, false, false, false, false}, {11, 2, false, false, false, false},
    };
    auto* type = w<QComboBox>("CBX_Bar_Type");
    ASSERT_EQ(type->count(), 12);
    EXPECT_EQ(type->itemText(4), "Interleaved2of5");
    EXPECT_EQ(type->itemText(11), "Maxicode");
    for (const Case& c : cases) {
        type->setCurrentIndex(c.index);
        const char* pages[] = {"TAB_Bar_1DPro", "TAB_Bar_PDFPro", "TAB_Bar_MaxiPro"};
        EXPECT_EQ(w<QStackedWidget>("PGC_Bar")->currentWidget()->objectName(), pages[c.page]) << c.index;
        // The PDF417 and MaxiCode pages have no linear controls, so those rows stop after the page
        // check.
        if (c.page != 0) continue;
        EXPECT_EQ(w<QPushButton>("BTN_Bar_SuppCode")->isEnabled(), c.supplement) << c.index;
        EXPECT_EQ(w<QCheckBox>("CKBX_Bar_TallBar")->isEnabled(), c.tall) << c.index;
        EXPECT_EQ(w<QCheckBox>("CKBX_Bar_BearBar")->isEnabled(), c.bearer) << c.index;
        EXPECT_EQ(w<QCheckBox>("CKBX_Bar_CheckSum")->isEnabled(), c.check) << c.index;
    }
    // MaxiCode: the carrier buttons only for modes 2 and 3.
    type->setCurrentIndex(11);
    auto* mode = w<QComboBox>("CBX_Bar_Maxi_Mode");
    // The carrier buttons are enabled only at combo indices 0 and 1.
    for (int m = 0; m < 5; ++m) {
        mode->setCurrentIndex(m);
        EXPECT_EQ(w<QPushButton>("BTN_Bar_Maxi_Pst")->isEnabled(), m < 2) << m;
        EXPECT_EQ(w<QPushButton>("BTN_Bar_Maxi_Sev")->isEnabled(), m < 2) << m;
    }
}

TEST_F(ObjectProperties, LinearBarcodeLoadsAndAppliesAsOneUndoStep) {
    TxBarcode* bar = addBarcode("EAN13", "590123412345", " AddCheckChar='0'");
    ASSERT_EQ(bar->BarType, barcode::bcEAN_13);
    ASSERT_FALSE(bar->AddCheckChar);
    const int steps = canvas.UndoList().Count();
    open(bar);
    EXPECT_FALSE(w<QCheckBox>("CKBX_Bar_CheckSum")->isChecked());
    // The width shown is the stored bar width times 2.54.
    EXPECT_NEAR(w<QDoubleSpinBox>("SEDT_Bar_BarWid")->value(), bar->BarWidthOf() * 2.54, 1e-4);
    // Index 3 of the show-code list maps to csNone.
    w<QComboBox>("CBX_Bar_ShowCode")->setCurrentIndex(3);
    w<QCheckBox>("CKBX_Bar_TallBar")->setChecked(false);
    clickOk();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_FALSE(bar->AddCheckChar);
    EXPECT_FALSE(bar->TallGuardBars);
    EXPECT_EQ(bar->ShowCodeAlign, barcode::csNone);
    // All the changes land as a single undo step; undoing it brings back the tall guard bars, so
    // the step holds the barcode's earlier state.
    EXPECT_EQ(canvas.UndoList().Count(), steps + 1);
    canvas.UndoList().Undo();
    EXPECT_TRUE(bar->TallGuardBars);
}

TEST_F(ObjectProperties, SwitchingToPdf417TakesTheFieldsAsTheyStand) {
    TxBarcode* bar = addBarcode("CODE39", "ABC");
    open(bar);
    // Index 10 selects PDF417; the other fields are set after the switch, and OK takes them as
    // they stand.
    w<QComboBox>("CBX_Bar_Type")->setCurrentIndex(10);
    w<QComboBox>("CBX_Bar_PDF_Ecc")->setCurrentIndex(3);
    w<QSpinBox>("SEDT_Bar_PDF_Cols")->setValue(6);
    w<QDoubleSpinBox>("SEDT_Bar_PDF_BarWid")->setValue(0.0254);
    w<QDoubleSpinBox>("SEDT_Bar_PDF_BarHet")->setValue(0.0762);
    w<QCheckBox>("CKBX_Bar_PDF_Trunc")->setChecked(true);
    clickOk();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(bar->BarType, barcode::bcPDF417);
    EXPECT_EQ(bar->EccLevel, 3);
    EXPECT_EQ(bar->Columns, 6);
    EXPECT_TRUE(bar->Truncated);
    // Entered lengths are divided by the 2.54 factor: 0.0254 becomes 0.01 and 0.0762 becomes 0.03.
    EXPECT_NEAR(bar->BarWidthOf(), 0.01, 1e-6);
    EXPECT_NEAR(bar->BarHeight, 0.03, 1e-6);
}

TEST_F(ObjectProperties, MaxiCodeMode4LeavesTheCarrierItems) {
    TxBarcode* bar = addBarcode("MAXICODE", "HELLO");
    // A copy of the carrier item, to compare after OK.
    const TCustomData postal = bar->MaxiPostalItem;
    open(bar);
    // Index 2 disables the carrier buttons, so the click below cannot run EditItem.
    w<QComboBox>("CBX_Bar_Maxi_Mode")->setCurrentIndex(2);
    int edits = 0;
    dialog.EditItem = [&](TCustomData& item) {
        ++edits;
        item.Value = "999";
        return true;
    };
    w<QPushButton>("BTN_Bar_Maxi_Pst")->click(); // disabled: no edit
    clickOk();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(bar->MaxiMode, 2);
    // The carrier item comes through OK unchanged.
    EXPECT_EQ(bar->MaxiPostalItem, postal);
}

TEST_F(ObjectProperties, TextLinesOutlineAndFontFlag) {
    TText* text = addText();
    open(text);
    // Single-line text: the alignment list is off and the outline box on.
    EXPECT_FALSE(w<QComboBox>("CBX_TXT_HAlign")->isEnabled());
    EXPECT_TRUE(w<QCheckBox>("CKBX_TXT_Outline")->isEnabled());
    w<QPlainTextEdit>("EDT_ConstData")->setPlainText("one\ntwo");
    w<QCheckBox>("CKBX_TXT_Outline")->setChecked(true);
    // The text page's font button: OK sets the flag, Cancel clears it again.
    bool answer = true;
    dialog.AskFont = [&](QFont& f) {
        f.setFamily("DejaVu Serif");
        f.setPointSize(14);
        return answer;
    };
    w<QPushButton>("BTN_TXT_Font")->click();
    EXPECT_TRUE(dialog.FontChanged());
    answer = false;
    w<QPushButton>("BTN_TXT_Font")->click();
    EXPECT_FALSE(dialog.FontChanged());
    answer = true;
    // The last font choice is accepted, so OK applies the new font.
    w<QPushButton>("BTN_TXT_Font")->click();
    clickOk();
    // Single-line mode keeps only the first line of the text.
    EXPECT_EQ(text->DataValue, "one");
    // An outline gives a zero brush alpha.
    EXPECT_EQ(text->BrushAlphaPercent(), 0);
    EXPECT_EQ(text->Font.Name, "DejaVu Serif");
    EXPECT_EQ(text->Font.Size, 14);

    // Paragraph: both lines, the outline box disabled; the barcode's font Cancel keeps the flag.
    open(text);
    // Loading a shape clears the font flag left by the previous load.
    EXPECT_FALSE(dialog.FontChanged());
    choose("RBTN_TXT_Paragraph");
    EXPECT_FALSE(w<QCheckBox>("CKBX_TXT_Outline")->isEnabled());
    EXPECT_TRUE(w<QComboBox>("CBX_TXT_HAlign")->isEnabled());
    w<QComboBox>("CBX_TXT_HAlign")->setCurrentIndex(2);
    w<QPlainTextEdit>("EDT_ConstData")->setPlainText("one\ntwo");
    clickOk();
    EXPECT_EQ(text->DataValue, "one\ntwo");
    // Paragraph mode stores draw style 1 and the chosen alignment.
    EXPECT_EQ(text->DrawStyle, 1);
    EXPECT_EQ(text->HAlignment, 2);

    answer = false;
    TxBarcode* bar = addBarcode("CODE128");
    open(bar);
    answer = true;
    w<QPushButton>("BTN_Bar_Font")->click();
    answer = false;
    w<QPushButton>("BTN_Bar_Font")->click();
    EXPECT_TRUE(dialog.FontChanged());
}

TEST_F(ObjectProperties, RefusalsKeepTheDialogOpenAndTheShapeUnchanged) {
    TText* text = addText();
    open(text);
    // Text that is only spaces and line breaks counts as empty.
    w<QPlainTextEdit>("EDT_ConstData")->setPlainText("  \n ");
    clickOk();
    EXPECT_EQ(errors, QStringList{"Const data can not be empty!"});
    // The refusal keeps the dialog open and writes nothing into the shape.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(text->DataValue, "Hello");

    open(text);
    choose("RBTN_DataField");
    // No column is picked yet (index -1), so OK must refuse.
    EXPECT_EQ(w<QComboBox>("CBX_DataField")->currentIndex(), -1);
    clickOk();
    EXPECT_EQ(errors, QStringList{"There has no data field be selected!"});
    EXPECT_EQ(text->DataOrigin, doConstant);

    // A character Code 39 cannot hold is named before anything is written.
    TxBarcode* bar = addBarcode("CODE39", "ABC");
    open(bar);
    // The refusal names the character Code 39 cannot hold.
    w<QPlainTextEdit>("EDT_ConstData")->setPlainText("ab#c");
    clickOk();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains('#')) << errors[0].toStdString();
    EXPECT_EQ(bar->DataValue, "ABC");

    // A picture with no text is fine; a file that is no picture is refused.
    auto* picture =
        add(skPicture, "Picture", "<DataProperty DataValue='' DataExpression='' DataOrigin='0'/>");
    open(picture);
    // A picture keeps its open-file button, and the date source is hidden.
    EXPECT_TRUE(w<QPushButton>("BTN_OpenPic")->isEnabled());
    EXPECT_FALSE(w<QRadioButton>("RBTN_DateData")->isVisibleTo(&dialog));
    w<QCheckBox>("CKBX_Pic_Transparent")->setChecked(false);
    clickOk();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(static_cast<TxPicture*>(picture)->Transparent);
    open(picture);
    // A file that exists but is not an image is refused, so the checked transparency is not
    // written either.
    w<QPlainTextEdit>("EDT_ConstData")
        ->setPlainText(QStringLiteral(QUILL_TEST_OUTPUT) + "/../CMakeCache.txt");
    w<QCheckBox>("CKBX_Pic_Transparent")->setChecked(true);
    clickOk();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(static_cast<TxPicture*>(picture)->Transparent);
}

TEST_F(ObjectProperties, BindingRoundTripsForEachOrigin) {
    TText* text = addText();
    open(text);
    choose("RBTN_DataField");
    w<QComboBox>("CBX_DataField")->setCurrentText("Name");
    clickOk();
    EXPECT_EQ(text->DataOrigin, doDatasheet);
    EXPECT_EQ(text->DataExpression, "Name");
    // A column binding takes its value from the current row.
    EXPECT_EQ(text->DataValue, "second"); // the current row
    open(text);
    EXPECT_TRUE(w<QRadioButton>("RBTN_DataField")->isChecked());
    EXPECT_EQ(w<QComboBox>("CBX_DataField")->currentText(), "Name");
    // With a column chosen, the constant-text edit is disabled.
    EXPECT_FALSE(w<QPlainTextEdit>("EDT_ConstData")->isEnabled());

    choose("RBTN_DateData");
    // Index 1 stores Fun_Date_DMY, and the value is today's date in that format.
    w<QComboBox>("CBX_DateData")->setCurrentIndex(1);
    clickOk();
    EXPECT_EQ(text->DataExpression, "Fun_Date_DMY");
    EXPECT_EQ(text->DataValue, QDate::currentDate().toString("dd-MM-yyyy"));
    // Changing the list without OK changes nothing; reopening loads index 1 from the shape.
    w<QComboBox>("CBX_DateData")->setCurrentIndex(4);
    open(text);
    EXPECT_EQ(w<QComboBox>("CBX_DateData")->currentIndex(), 1);

    choose("RBTN_ConstData");
    w<QPlainTextEdit>("EDT_ConstData")->setPlainText("fixed");
    clickOk();
    EXPECT_EQ(text->DataOrigin, doConstant);
    EXPECT_EQ(text->DataValue, "fixed");
    open(text);
    EXPECT_EQ(w<QPlainTextEdit>("EDT_ConstData")->toPlainText(), "fixed");
    // reject() closes the dialog without applying anything.
    dialog.reject();
}

TEST_F(ObjectProperties, PromptKeepsItsHintThroughTheDialogAndTheMarkup) {
    TxBarcode* bar = addBarcode("CODE128", "FIXED");
    open(bar);
    EXPECT_FALSE(w<QRadioButton>("RBTN_PromptData")->isHidden());
    EXPECT_FALSE(w<QLineEdit>("EDT_Hint")->isHidden());
    // The hint edit shows its default text but stays disabled until the prompt source is chosen.
    EXPECT_FALSE(w<QLineEdit>("EDT_Hint")->isEnabled());
    choose("RBTN_PromptData");
    EXPECT_TRUE(w<QLineEdit>("EDT_Hint")->isEnabled());
    EXPECT_FALSE(w<QPlainTextEdit>("EDT_ConstData")->isEnabled());
    EXPECT_EQ(w<QLineEdit>("EDT_Hint")->text(), "Words that be showed when inputing");

    // The hint is the question and the name a batch run answers by: it cannot be empty.
    w<QLineEdit>("EDT_Hint")->setText("   ");
    clickOk();
    EXPECT_EQ(errors, QStringList{"Hint words can not be empty!"});
    EXPECT_EQ(bar->DataOrigin, doConstant);
    EXPECT_EQ(bar->DataValue, "FIXED");

    // Spaces around the hint are trimmed before it is stored.
    w<QLineEdit>("EDT_Hint")->setText(" Serial number ");
    errors.clear();
    clickOk();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(bar->DataOrigin, doPrompt);
    EXPECT_EQ(bar->DataExpression, "Serial number");
    // A prompted value holds the placeholder "Prompt" until printing asks for the answer.
    EXPECT_EQ(bar->DataValue, "Prompt");

    // Through the canvas stream, as a project file holds it, and back into the dialog.
    TBaseCanvas reopened;
    // The canvas is written to stream text and read into a new canvas, as a project file would
    // carry it.
    ASSERT_TRUE(reopened.LoadCanvasText(canvas.CanvasStreamText()));
    auto* back = dynamic_cast<TxBarcode*>(reopened.ShapeAt(reopened.ShapeCount() - 1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DataOrigin, doPrompt);
    EXPECT_EQ(back->DataExpression, "Serial number");
    EXPECT_EQ(back->DataValue, "Prompt");
    // Loading a text after the prompted barcode disables the hint again, so prompt state does not
    // carry across loads.
    TText* text = addText();
    open(text);
    EXPECT_FALSE(w<QLineEdit>("EDT_Hint")->isEnabled());
    open(back);
    EXPECT_TRUE(w<QRadioButton>("RBTN_PromptData")->isChecked());
    EXPECT_EQ(w<QLineEdit>("EDT_Hint")->text(), "Serial number");
    EXPECT_TRUE(w<QLineEdit>("EDT_Hint")->isEnabled());
    auto* pages = dialog.findChild<QTabWidget*>();
    pages->setCurrentWidget(w<QWidget>("TAB_Data"));
    QDir().mkpath(QUILL_TEST_OUTPUT);
    // The data page with the prompt shown is saved as a screenshot for inspection.
    dialog.grab().save(QString(QUILL_TEST_OUTPUT) + "/properties-prompt.png");
    dialog.reject();
}

TEST_F(ObjectProperties, ABarcodeAddOnCanPromptWhenPrinting) {
    TxBarcode* ean = addBarcode("EAN13", "590123412345");
    open(ean);
    bool shown = false;
    // EditItem opens a real data source dialog over the add-on item. For the add-on, the prompt
    // radio and hint edit are visible.
    dialog.EditItem = [&](TCustomData& item) {
        TFM_DataSourceWzd source;
        source.Open(item, &sheet);
        auto* radio = source.findChild<QRadioButton*>("RBTN_PromptData");
        shown = radio->isVisibleTo(&source) && source.findChild<QLineEdit*>("EDT_Hint")->isVisibleTo(&source);
        radio->click();
        source.findChild<QLineEdit*>("EDT_Hint")->setText("Add-on");
        source.findChild<QPushButton*>("BTN_OK")->click();
        return source.result() == QDialog::Accepted;
    };
    w<QPushButton>("BTN_Bar_SuppCode")->click();
    EXPECT_TRUE(shown);
    // The placeholder of a prompted value is no refusal: the answer is judged when printing.
    choose("RBTN_PromptData");
    EXPECT_TRUE(w<QLabel>("LAB_Bar_Refusal")->text().isEmpty())
        << w<QLabel>("LAB_Bar_Refusal")->text().toStdString();
    // The main data goes back to a constant, so only the add-on is prompted.
    choose("RBTN_ConstData");
    clickOk();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(ean->AddOnItem.Origin, doPrompt);
    EXPECT_EQ(ean->AddOnItem.Expression, "Add-on");
    EXPECT_EQ(ean->AddOnItem.Value, "Prompt");
    // The placeholder is not encoded: the linear symbol has no supplemental code until printing
    // supplies one.
    EXPECT_EQ(ean->Linear().SupplementalCode(), "");
}

TEST(DataSourceDialog, RecordRoundTripsAndCancelLeavesIt) {
    data::TDatasheet sheet;
    ASSERT_TRUE(sheet.RenameColumn(1, "Zip").isEmpty());
    sheet.FillDown(1, 1, {"12345", "67890"});
    TFM_DataSourceWzd dlg;
    QStringList errors;
    dlg.ShowError = [&](const QString& m) { errors << m; };
    // ok is clicked across several Open calls, each of which reloads the dialog from its item.
    auto* ok = dlg.findChild<QPushButton*>("BTN_OK");
    const auto radio = [&](const char* n) { return dlg.findChild<QRadioButton*>(n); };

    TCustomData item; // allowed 3: constant and column only
    dlg.Open(item, &sheet);
    EXPECT_TRUE(radio("RBTN_ConstData")->isVisibleTo(&dlg));
    EXPECT_TRUE(radio("RBTN_DataField")->isVisibleTo(&dlg));
    EXPECT_FALSE(radio("RBTN_DateData")->isVisibleTo(&dlg));
    EXPECT_FALSE(radio("RBTN_PromptData")->isVisibleTo(&dlg));
    radio("RBTN_DataField")->click();
    dlg.findChild<QComboBox*>("CBX_DataField")->setCurrentText("Zip");
    ok->click();
    EXPECT_EQ(item.Origin, doDatasheet);
    EXPECT_EQ(item.Expression, "Zip");
    EXPECT_EQ(item.Value, "12345");

    // A column that is gone opens with none selected, and OK then asks for one.
    item.Expression = "Gone";
    dlg.Open(item, &sheet);
    EXPECT_TRUE(radio("RBTN_DataField")->isChecked());
    // The stored column is not in the sheet, so the list opens with nothing selected.
    EXPECT_EQ(dlg.findChild<QComboBox*>("CBX_DataField")->currentIndex(), -1);
    ok->click();
    EXPECT_EQ(errors.size(), 1);

    TCustomData all;
    // With AllowedOrigins 0xF the date and prompt radios show too, as the checks below find.
    all.AllowedOrigins = 0xF;
    dlg.Open(all, &sheet);
    EXPECT_TRUE(radio("RBTN_DateData")->isVisibleTo(&dlg));
    radio("RBTN_DateData")->click();
    // Index 2 stores Fun_Date_YMD and today's date in that format.
    dlg.findChild<QComboBox*>("CBX_DateData")->setCurrentIndex(2);
    ok->click();
    EXPECT_EQ(all.Origin, doDateTime);
    EXPECT_EQ(all.Expression, "Fun_Date_YMD");
    EXPECT_EQ(all.Value, QDate::currentDate().toString("yyyy-MM-dd"));

    dlg.Open(all, &sheet);
    radio("RBTN_ConstData")->click();
    dlg.findChild<QPlainTextEdit*>("EDT_ConstData")->setPlainText("777");
    dlg.findChild<QPushButton*>("BTN_Cancel")->click();
    // Cancel leaves the item's origin as it was.
    EXPECT_EQ(all.Origin, doDateTime);
    dlg.Open(all, &sheet);
    radio("RBTN_PromptData")->click();
    auto* hint = dlg.findChild<QLineEdit*>("EDT_Hint");
    hint->setText("");
    ok->click();
    EXPECT_EQ(errors.size(), 2); // no hint words
    EXPECT_EQ(all.Origin, doDateTime);
    hint->setText("Postal code");
    ok->click();
    EXPECT_EQ(all.Origin, doPrompt);
    EXPECT_EQ(all.Value, "Prompt");
    EXPECT_EQ(all.Expression, "Postal code");
    hint->setText("something else");
    // The edit made after OK is not kept; Open reloads the hint from the item.
    dlg.Open(all, &sheet);
    EXPECT_EQ(hint->text(), "Postal code");
    dlg.Open(all, &sheet);
    radio("RBTN_ConstData")->click();
    dlg.findChild<QPlainTextEdit*>("EDT_ConstData")->setPlainText("777");
    ok->click();
    EXPECT_EQ(all.Origin, doConstant);
    EXPECT_EQ(all.Value, "777");
    // A constant stores the same text as both value and expression.
    EXPECT_EQ(all.Expression, "777");
}

TEST_F(ObjectProperties, BarcodeBoundThroughTheDialogPrintsEachRow) {
    // The label frame is 2.5 by 1.25, the same size as the page info's label below.
    canvas.SetLabelFrame(0, QSizeF(2.5, 1.25), 0, 2, QSizeF(), 0);
    TxBarcode* bar = addBarcode("CODE39", "DESIGN");
    open(bar);
    // Index 9 is the symbology the reader below is told to expect, Code128.
    w<QComboBox>("CBX_Bar_Type")->setCurrentIndex(9);
    choose("RBTN_DataField");
    w<QComboBox>("CBX_DataField")->setCurrentText("Code");
    clickOk();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // At design time the barcode shows the current row.
    EXPECT_EQ(bar->DataValue, "ROW-22");
    sheet.BuildPrintList();

    page::TPageInfo info;
    // Paper 3 by 1.75 less 0.25 margins on each side leaves 2.5 by 1.25, room for exactly one
    // label; with two data rows that makes two pages.
    info.PaperWidth = 3;
    info.PaperHeight = 1.75f;
    info.MarginLeft = info.MarginTop = info.MarginRight = info.MarginBottom = 0.25f;
    info.LabelWidth = 2.5f;
    info.LabelHeight = 1.25f;
    info.HStyle = info.VStyle = 0;
    info.HSpace = info.VSpace = 0;
    info.SetAutoCalc(false);
    info.Rows = info.Cols = 1;
    info.RangeMode = page::rmAllPages;
    page::TPageRenderer renderer(canvas, info, sheet);
    ASSERT_EQ(renderer.PageCount(), 2);
    for (int p = 1; p <= 2; ++p) {
        // The page is rendered grayscale so its bytes fit ZXing's luminance view; bytesPerLine is
        // passed because QImage may pad each row.
        const QImage image = renderer.PageImage(p, 300).convertToFormat(QImage::Format_Grayscale8);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::Code128);
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    static_cast<int>(image.bytesPerLine()));
        const ZXing::Result r = ZXing::ReadBarcode(view, hints);
        // Each page carries the row it printed: page 1 the first row, page 2 the second.
        EXPECT_EQ(r.text(), p == 1 ? "ROW-1" : "ROW-22");
    }
}

} // namespace

namespace {

// Decodes any symbology ZXing finds in the image and returns its text, or a fixed marker when
// nothing valid was read.
std::string decodeAny(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, ZXing::DecodeHints());
    return r.isValid() ? r.text() : std::string("<not decoded>");
}

TEST_F(ObjectProperties, PreviewShowsTheChosenSettingsAndTheRefusal) {
    TxBarcode* bar = addBarcode("CODE39", "ABC", " AddCheckChar='0'");
    // A snapshot of the markup, to show that the preview never writes into the shape.
    const std::string before = bar->MarkupText();
    open(bar);
    const auto preview = [&] { return decodeAny(w<QLabel>("LAB_Bar_Preview")->pixmap().toImage()); };
    EXPECT_EQ(preview(), "ABC");
    // The current row, in the symbology just chosen, before OK.
    w<QComboBox>("CBX_Bar_Type")->setCurrentIndex(9);
    choose("RBTN_DataField");
    w<QComboBox>("CBX_DataField")->setCurrentText("Code");
    // The preview decodes to the current row in the newly chosen symbology before OK is pressed.
    EXPECT_EQ(preview(), "ROW-22");
    EXPECT_TRUE(w<QLabel>("LAB_Bar_Refusal")->text().isEmpty());
    choose("RBTN_ConstData");
    // Index 7 with this text fills the refusal label, which names the offending character.
    w<QComboBox>("CBX_Bar_Type")->setCurrentIndex(7);
    w<QPlainTextEdit>("EDT_ConstData")->setPlainText("ab#c");
    EXPECT_TRUE(w<QLabel>("LAB_Bar_Refusal")->text().contains('#'));
    // Neither the preview nor the refusal changed the shape.
    EXPECT_EQ(bar->MarkupText(), before);
    dialog.reject();
}

} // namespace

namespace {

TEST_F(ObjectProperties, HelpFollowsThePageAndPagesFollowTheKind) {
    QStringList topics;
    dialog.ShowHelp = [&](const QString& t) { topics << t; };
    auto* pages = w<QTabWidget>("PGC_Properties");
    TText* text = addText();
    open(text);
    // A text shape hides the barcode page and shows the text page.
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(w<QWidget>("TAB_Barcode"))));
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(w<QWidget>("TAB_Text"))));
    w<QPushButton>("BTN_Help")->click();
    pages->setCurrentWidget(w<QWidget>("TAB_Data"));
    w<QPushButton>("BTN_Help")->click();
    TxBarcode* bar = addBarcode("PDF417");
    open(bar);
    w<QPushButton>("BTN_Help")->click();
    // Help follows the current page: the text page, then the data page, then the barcode page for
    // the PDF417 shape.
    EXPECT_EQ(topics,
              (QStringList{"labdes_txtpro.htm", "labdes_edtobj_datasource.htm", "labdes_barpro.htm"}));
    dialog.reject();
}

} // namespace

namespace {

TEST_F(ObjectProperties, ARefusedCarrierValueLeavesTheBarcodeAsItWas) {
    TxBarcode* bar = addBarcode("MAXICODE", "HELLO");
    const std::string before = bar->MarkupText();
    const int steps = canvas.UndoList().Count();
    open(bar);
    // Index 1 enables the postal-code button.
    w<QComboBox>("CBX_Bar_Maxi_Mode")->setCurrentIndex(1);
    dialog.EditItem = [](TCustomData& item) {
        item.Value = "12345678901234"; // longer than any postal code
        return true;
    };
    w<QPushButton>("BTN_Bar_Maxi_Pst")->click();
    // WorkingItem holds the edited carrier value as a working copy before OK; the shape is not
    // touched yet.
    EXPECT_EQ(dialog.WorkingItem(1).Value, "12345678901234");
    clickOk();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    // The refused OK leaves the markup and the undo count as they were, and the dialog stays open.
    EXPECT_EQ(bar->MarkupText(), before);
    EXPECT_EQ(canvas.UndoList().Count(), steps);
    dialog.reject();
}

} // namespace
