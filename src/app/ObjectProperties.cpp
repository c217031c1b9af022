/*
 * The object properties dialog for barcode, picture and text shapes. It builds four tab pages,
 * fills them from a shape in LoadFromShape, and on OK checks the entries and writes them back with
 * ApplyToShape inside an undo scope. While the barcode page is open, a preview rebuilds the shape
 * from its markup on a private canvas, applies the unsaved controls to that copy and draws it, so
 * the real shape changes only on OK. Every question, file prompt, error, data-source edit and help
 * call goes through a replaceable function member. SetContext supplies the datasheet and the unit
 * factor that loading and applying use.
 */
#include "app/ObjectProperties.h"

#include "app/DataSourceDialog.h"
#include "barcode/Barcode1D.h"
#include "data/Datasheet.h"
#include "draw/BarcodeShape.h"
#include "draw/BaseCanvas.h"
#include "draw/DateTimeFunctions.h"
#include "draw/DrawSurface.h"
#include "draw/Undo.h"
#include "markup/StoredText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace quill::app {

using draw::TBaseShape;

namespace {

// Sets the widget's object name and hands the widget back, so a widget can be made and named in
// one expression and later found with findChild.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QComboBox* list(const char* name, std::initializer_list<const char*> items) {
    auto* c = named(new QComboBox, name);
    for (const char* item : items)
        c->addItem(QString::fromLatin1(item));
    return c;
}

// Four decimals match round4, so a loaded value shows exactly as it was set; `minimum` and the
// upper bound of 999 are in the unit the user sees.
QDoubleSpinBox* lengthBox(const char* name, double step, double minimum) {
    auto* s = named(new QDoubleSpinBox, name);
    s->setDecimals(4);
    s->setSingleStep(step);
    s->setRange(minimum, 999);
    return s;
}

// Rounds to four decimals to match the spin boxes, e.g. 0.33782 becomes 0.3378.
double round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

QFont toQFont(const draw::TShapeFont& f) {
    return draw::MakeFont(f.Name, f.Size, f.Style);
}

// Fields of `f` other than Name, Size and Style are kept. The size is the point size rounded, but
// at least 1: 10.6 gives 11, and 0.3 (or the -1 of a font sized in pixels) gives 1. The style bits
// are bold 1, italic 2, underline 4 and strikeout 8, so bold with underline is 5.
draw::TShapeFont fromQFont(const QFont& q, draw::TShapeFont f) {
    f.Name = q.family();
    f.Size = std::max(1, static_cast<int>(std::lround(q.pointSizeF())));
    f.Style = static_cast<std::uint8_t>((q.bold() ? 1 : 0) | (q.italic() ? 2 : 0) | (q.underline() ? 4 : 0) |
                                        (q.strikeOut() ? 8 : 0));
    return f;
}

// CBX_Bar_Type indices 0..9 are linear codes, 10 is PDF417 and 11 is Maxicode; kSymbologyCount is
// the number of items in that list.
constexpr int kLinearCount = 10; // the symbologies before PDF417 are linear
constexpr int kSymbologyCount = 12;
// The preview's size in logical pixels, about 3.1 by 1.1 inches at 96 per inch.
constexpr QSize kPreviewSize(300, 110);

} // namespace

// One filter string, split into entries by ";;" as QFileDialog expects, with the "All" entry first
// so the dialog opens on it.
QString TFM_MorePros::PictureFilter() {
    // The filter of the program's origins, with PNG and SVG added because a desktop on Linux
    // mostly has its pictures in those.
    return QStringLiteral(
        "All (*.tga *.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.gif *.png *.svg);;Targa (*.tga);;"
        "JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;Icons (*.ico);;"
        "Enhanced Metafiles (*.emf);;Metafiles (*.wmf);;Gif(*.gif);;PNG Image File (*.png);;"
        "SVG Drawing (*.svg)");
}

// The pages must be built before the connections below, because EDT_ConstData, CBX_DataField and
// CBX_DateData are made in buildDataPage.
TFM_MorePros::TFM_MorePros(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_MorePros"));
    setWindowTitle(QStringLiteral("Properties"));
    resize(444, 442);

    m_pages = named(new QTabWidget, "PGC_Properties");
    TAB_Barcode = named(new QWidget, "TAB_Barcode");
    TAB_Picture = named(new QWidget, "TAB_Picture");
    TAB_Text = named(new QWidget, "TAB_Text");
    TAB_Data = named(new QWidget, "TAB_Data");
    m_pages->addTab(TAB_Barcode, QStringLiteral("Barcode Properties"));
    m_pages->addTab(TAB_Picture, QStringLiteral("Picture Properties"));
    m_pages->addTab(TAB_Text, QStringLiteral("Text Properties"));
    m_pages->addTab(TAB_Data, QStringLiteral("Data Source"));
    buildBarcodePage(TAB_Barcode);
    CKBX_Pic_Transparent = named(new QCheckBox(QStringLiteral("Transparent")), "CKBX_Pic_Transparent");
    auto* pic = new QVBoxLayout(TAB_Picture);
    pic->addWidget(CKBX_Pic_Transparent);
    pic->addStretch();
    buildTextPage(TAB_Text);
    buildDataPage(TAB_Data);

    auto* buttons = new QDialogButtonBox;
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("BTN_Help"));
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BTN_OK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BTN_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFM_MorePros::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TFM_MorePros::helpClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);

    // Offers scalable fonts only. On Cancel it returns false and leaves `font` untouched, so
    // fontClick keeps its earlier choice.
    AskFont = [this](QFont& font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this, QString(), QFontDialog::ScalableFonts);
        if (ok) font = chosen;
        return ok;
    };
    // Returns an empty string on Cancel, which BTN_OpenPicClick ignores.
    AskPictureFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), PictureFilter());
    };
    ShowError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };
    // The wizard is made on first use and parented to this dialog, so it goes with the dialog.
    // ShowError is copied only when the wizard is made, while OpenDatasheet and ShowHelp are
    // copied on every call, so a later change to those two reaches the next edit. The result is
    // true only when the wizard ends with OK.
    EditItem = [this](draw::TCustomData& item) {
        if (!m_dataSource) {
            m_dataSource = new TFM_DataSourceWzd(this);
            m_dataSource->ShowError = ShowError;
        }
        m_dataSource->OpenDatasheet = OpenDatasheet;
        m_dataSource->ShowHelp = ShowHelp;
        m_dataSource->Open(item, m_sheet);
        return m_dataSource->exec() == QDialog::Accepted;
    };

    // The data-source controls also feed the preview, because applyUnchecked copies the chosen
    // origin and value into the scratch barcode.
    connect(EDT_ConstData, &QPlainTextEdit::textChanged, this, [this] { updatePreview(); });
    connect(CBX_DataField, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(CBX_DateData, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    // The combo box is already at index 0 once its items are added, so setCurrentIndex emits
    // nothing. The explicit call sets the linear page and its enabled controls.
    CBX_Bar_Type->setCurrentIndex(0);
    CBX_Bar_TypeChange(0);
}

TFM_MorePros::~TFM_MorePros() = default;

// Works only for a barcode shape, and does nothing while LoadFromShape is filling the controls.
// The shape is copied from its markup onto a canvas owned by the dialog, so the previewed settings
// never reach the real shape.
void TFM_MorePros::updatePreview() {
    auto* bar = dynamic_cast<draw::TxBarcode*>(m_shape);
    if (m_loading || !bar) return;
    if (!m_previewCanvas) m_previewCanvas = std::make_unique<draw::TBaseCanvas>();
    QString reason;
    // Drawn at three times the screen's pixels: screen-sized modules would blur into grey.
    constexpr int kOversample = 3;
    QImage image(kPreviewSize * kOversample, QImage::Format_ARGB32_Premultiplied);
    // 96 dots per inch times 3 gives 288 per inch; divided by 0.0254 metres that is about 11338.6,
    // stored as 11339 dots per metre on a 900 by 330 image.
    const int dpm = static_cast<int>(std::lround(96 * kOversample / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    try {
        std::unique_ptr<TBaseShape> scratch =
            draw::CreateShapeFromMarkup(bar->MarkupText(), m_previewCanvas.get());
        auto* copy = dynamic_cast<draw::TxBarcode*>(scratch.get());
        // When the markup does not give back a barcode, the label keeps its previous picture and
        // refusal text.
        if (!copy) return;
        applyUnchecked(copy);
        const barcode::TValidation v = copy->Component().Validate(markup::ToStoredText(copy->DataValue));
        // A prompted value is only a placeholder here; the answer is judged when printing.
        if (!v.Valid() && copy->DataOrigin != draw::doPrompt)
            reason = QString::fromStdString(barcode::DescribeValidation(v));
        // Fit the symbol's rectangle into the preview, upright, with a small margin.
        const QRectF r = copy->Bounds;
        // The usable area is the preview less 8 pixels, in inches: (300-8)/96 = 3.042 wide and
        // (110-8)/96 = 1.0625 high. The scale is the smaller ratio, so both sides fit; a 2 by 1
        // symbol gets min(1.52, 1.0625) = 1.0625. The floor of 1e-3 keeps an empty rectangle from
        // dividing by zero.
        const double inchesW = (kPreviewSize.width() - 8) / 96.0,
                     inchesH = (kPreviewSize.height() - 8) / 96.0;
        draw::TPaintContext context;
        context.Scale = std::min(inchesW / std::max(r.width(), 1e-3), inchesH / std::max(r.height(), 1e-3));
        // Moves the scaled centre of the symbol to the middle of the preview: 300/192 and 110/192
        // are half the preview's width and height in inches at 96 per inch.
        context.Origin =
            r.center() * context.Scale - QPointF(kPreviewSize.width() / 192.0, kPreviewSize.height() / 192.0);
        QPainter painter(&image);
        copy->Draw(painter, context);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // A ratio of 3 shows the 900 by 330 image at the 300 by 110 logical size, so on a high-density
    // screen the modules stay sharp.
    pixmap.setDevicePixelRatio(kOversample);
    LAB_Bar_Preview->setPixmap(pixmap);
    LAB_Bar_Refusal->setText(reason);
}

// The item order must follow barcode::TStBarCodeType. The index is compared with
// bcInterleaved2of5, bcPDF417 and bcMaxiCode, cast to that type in accept, and set straight from
// the shape's BarType in LoadFromShape.
void TFM_MorePros::buildBarcodePage(QWidget* page) {
    CBX_Bar_Type = list("CBX_Bar_Type", {"UPC_A", "UPC_E", "EAN_8", "EAN_13", "Interleaved2of5", "Codabar",
                                         "Code11", "Code39", "Code93", "Code128", "PDF417", "Maxicode"});
    CBX_Bar_Type->setAccessibleName(QStringLiteral("Barcode type"));
    connect(CBX_Bar_Type, &QComboBox::currentIndexChanged, this, &TFM_MorePros::CBX_Bar_TypeChange);
    // Stack index 0 is the linear page, 1 is PDF417 and 2 is Maxicode; CBX_Bar_TypeChange chooses
    // among them by these numbers.
    m_barPages = named(new QStackedWidget, "PGC_Bar");

    auto* linear = named(new QWidget, "TAB_Bar_1DPro");
    auto* lf = new QFormLayout(linear);
    CBX_Bar_ShowCode = list("CBX_Bar_ShowCode", {"Left", "Center", "Right", "Do not show"});
    lf->addRow(QStringLiteral("Show code"), CBX_Bar_ShowCode);
    auto* font = named(new QPushButton(QStringLiteral("&Font ...")), "BTN_Bar_Font");
    connect(font, &QPushButton::clicked, this, [this] { fontClick(false); });
    lf->addRow(QString(), font);
    SEDT_Bar_BarWid = lengthBox("SEDT_Bar_BarWid", 0.01, 0.0001);
    lf->addRow(QStringLiteral("Bar width"), SEDT_Bar_BarWid);
    LAB_Bar_SuppCode = named(new QLabel(QStringLiteral("Supplemental code")), "LAB_Bar_SuppCode");
    BTN_Bar_SuppCode = named(new QPushButton(QStringLiteral("Data &Source ...")), "BTN_Bar_SuppCode");
    BTN_Bar_SuppCode->setAccessibleName(QStringLiteral("Supplemental code data source"));
    // Item 0 of m_items is the supplemental (add-on) code; the Maxicode buttons below use items 1
    // to 3.
    connect(BTN_Bar_SuppCode, &QPushButton::clicked, this, [this] { editItem(0); });
    lf->addRow(LAB_Bar_SuppCode, BTN_Bar_SuppCode);
    CKBX_Bar_CheckSum = named(new QCheckBox(QStringLiteral("Add check char")), "CKBX_Bar_CheckSum");
    CKBX_Bar_BearBar = named(new QCheckBox(QStringLiteral("Show bearer bars")), "CKBX_Bar_BearBar");
    CKBX_Bar_TallBar = named(new QCheckBox(QStringLiteral("Show tall guard bars")), "CKBX_Bar_TallBar");
    lf->addRow(CKBX_Bar_CheckSum);
    lf->addRow(CKBX_Bar_BearBar);
    lf->addRow(CKBX_Bar_TallBar);

    auto* pdf = named(new QWidget, "TAB_Bar_PDFPro");
    auto* pf = new QFormLayout(pdf);
    CBX_Bar_PDF_Ecc = list("CBX_Bar_PDF_Ecc", {"Auto", "Level0", "Level1", "Level2", "Level3", "Level4",
                                               "Level5", "Level6", "Level7", "Level8"});
    pf->addRow(QStringLiteral("Error correction"), CBX_Bar_PDF_Ecc);
    SEDT_Bar_PDF_Cols = named(new QSpinBox, "SEDT_Bar_PDF_Cols");
    SEDT_Bar_PDF_Cols->setRange(1, 999);
    pf->addRow(QStringLiteral("Columns"), SEDT_Bar_PDF_Cols);
    SEDT_Bar_PDF_BarWid = lengthBox("SEDT_Bar_PDF_BarWid", 0.001, 0.001);
    pf->addRow(QStringLiteral("Bar width"), SEDT_Bar_PDF_BarWid);
    SEDT_Bar_PDF_BarHet = lengthBox("SEDT_Bar_PDF_BarHet", 0.001, 0.001);
    pf->addRow(QStringLiteral("Bar height"), SEDT_Bar_PDF_BarHet);
    CKBX_Bar_PDF_Trunc = named(new QCheckBox(QStringLiteral("Truncated")), "CKBX_Bar_PDF_Trunc");
    pf->addRow(CKBX_Bar_PDF_Trunc);

    auto* maxi = named(new QWidget, "TAB_Bar_MaxiPro");
    auto* mf = new QFormLayout(maxi);
    CBX_Bar_Maxi_Mode =
        list("CBX_Bar_Maxi_Mode",
             {"Structured carrier message: Mode 2", "Structured carrier message: Mode 3",
              "Standard symbol: Mode 4", "Standard symbol: Mode 5", "Reader programming: Mode 6"});
    connect(CBX_Bar_Maxi_Mode, &QComboBox::currentIndexChanged, this, &TFM_MorePros::CBX_Bar_Maxi_ModeChange);
    mf->addRow(QStringLiteral("Mode"), CBX_Bar_Maxi_Mode);
    // Working items 1..3: postal, country, service.
    const char* captions[3] = {"Postal code", "Country code", "Service code"};
    const char* buttons[3] = {"BTN_Bar_Maxi_Pst", "BTN_Bar_Maxi_Cty", "BTN_Bar_Maxi_Sev"};
    for (int i = 0; i < 3; ++i) {
        m_carrierLabels[i] = new QLabel(QString::fromLatin1(captions[i]));
        m_carrierButtons[i] = named(new QPushButton(QStringLiteral("Data &Source ...")), buttons[i]);
        m_carrierButtons[i]->setAccessibleName(QString::fromLatin1(captions[i]) +
                                               QStringLiteral(" data source"));
        // `i` is captured by value, so each button keeps its own item number after the loop ends.
        connect(m_carrierButtons[i], &QPushButton::clicked, this, [this, i] { editItem(i + 1); });
        mf->addRow(m_carrierLabels[i], m_carrierButtons[i]);
    }

    m_barPages->addWidget(linear);
    m_barPages->addWidget(pdf);
    m_barPages->addWidget(maxi);
    LAB_Bar_Preview = named(new QLabel, "LAB_Bar_Preview");
    LAB_Bar_Preview->setAccessibleName(QStringLiteral("Symbol preview"));
    LAB_Bar_Preview->setMinimumSize(kPreviewSize);
    LAB_Bar_Preview->setAlignment(Qt::AlignCenter);
    LAB_Bar_Refusal = named(new QLabel, "LAB_Bar_Refusal");
    LAB_Bar_Refusal->setWordWrap(true);
    LAB_Bar_Refusal->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CBX_Bar_Type);
    layout->addWidget(m_barPages);
    layout->addWidget(LAB_Bar_Preview);
    layout->addWidget(LAB_Bar_Refusal);

    // Every barcode control redraws the preview. The type list was connected to CBX_Bar_TypeChange
    // first, so its page is switched before the preview is drawn.
    const auto refresh = [this] { updatePreview(); };
    for (QComboBox* c : {CBX_Bar_Type, CBX_Bar_ShowCode, CBX_Bar_PDF_Ecc, CBX_Bar_Maxi_Mode})
        connect(c, &QComboBox::currentIndexChanged, this, refresh);
    for (QDoubleSpinBox* b : {SEDT_Bar_BarWid, SEDT_Bar_PDF_BarWid, SEDT_Bar_PDF_BarHet})
        connect(b, &QDoubleSpinBox::valueChanged, this, refresh);
    connect(SEDT_Bar_PDF_Cols, &QSpinBox::valueChanged, this, refresh);
    for (QCheckBox* b : {CKBX_Bar_CheckSum, CKBX_Bar_BearBar, CKBX_Bar_TallBar, CKBX_Bar_PDF_Trunc})
        connect(b, &QCheckBox::toggled, this, refresh);
}

// Button ids 0 and 1 are the shape's DrawStyle values: single line and paragraph.
void TFM_MorePros::buildTextPage(QWidget* page) {
    m_textRadios = new QButtonGroup(this);
    RBTN_TXT_SingleLine =
        named(new QRadioButton(QStringLiteral("Single line label and stretch size to fit bound")),
              "RBTN_TXT_SingleLine");
    RBTN_TXT_Paragraph = named(new QRadioButton(QStringLiteral("Paragraph text")), "RBTN_TXT_Paragraph");
    m_textRadios->addButton(RBTN_TXT_SingleLine, 0);
    m_textRadios->addButton(RBTN_TXT_Paragraph, 1);
    // idClicked fires only on a user's click, not on setChecked, so code that checks a radio
    // button calls RBTN_TXT_SingleLineClick itself, as below and in LoadFromShape.
    connect(m_textRadios, &QButtonGroup::idClicked, this, &TFM_MorePros::RBTN_TXT_SingleLineClick);
    CKBX_TXT_Shadow = named(new QCheckBox(QStringLiteral("Shadow")), "CKBX_TXT_Shadow");
    CKBX_TXT_Outline = named(new QCheckBox(QStringLiteral("Outline label")), "CKBX_TXT_Outline");
    CBX_TXT_HAlign = list("CBX_TXT_HAlign", {"Left", "Center", "Right"});
    CBX_TXT_VAlign = list("CBX_TXT_VAlign", {"Top", "Center", "Bottom"});
    LAB_TXT_HAlign = named(new QLabel(QStringLiteral("Horizontal alignment")), "LAB_TXT_HAlign");
    LAB_TXT_VAlign = named(new QLabel(QStringLiteral("Vertical alignment")), "LAB_TXT_VAlign");
    LAB_TXT_HAlign->setBuddy(CBX_TXT_HAlign);
    LAB_TXT_VAlign->setBuddy(CBX_TXT_VAlign);
    auto* font = named(new QPushButton(QStringLiteral("&Font ...")), "BTN_TXT_Font");
    connect(font, &QPushButton::clicked, this, [this] { fontClick(true); });
    auto* g = new QGridLayout(page);
    g->addWidget(RBTN_TXT_SingleLine, 0, 0, 1, 2);
    g->addWidget(CKBX_TXT_Shadow, 1, 0);
    g->addWidget(CKBX_TXT_Outline, 1, 1);
    g->addWidget(RBTN_TXT_Paragraph, 2, 0, 1, 2);
    g->addWidget(LAB_TXT_HAlign, 3, 0);
    g->addWidget(CBX_TXT_HAlign, 3, 1);
    g->addWidget(LAB_TXT_VAlign, 4, 0);
    g->addWidget(CBX_TXT_VAlign, 4, 1);
    g->addWidget(font, 5, 0);
    g->setRowStretch(6, 1);
    RBTN_TXT_SingleLine->setChecked(true);
    RBTN_TXT_SingleLineClick(0);
}

// The button ids 0 to 3 are passed on unchanged as the data origin, so this order has to match
// draw::doConstant, doDatasheet, doDateTime and doPrompt, the values RBTN_ConstDataClick and
// applyUnchecked compare against.
void TFM_MorePros::buildDataPage(QWidget* page) {
    m_dataRadios = new QButtonGroup(this);
    RBTN_ConstData = named(new QRadioButton(QStringLiteral("Const data")), "RBTN_ConstData");
    RBTN_DataField = named(new QRadioButton(QStringLiteral("Data field")), "RBTN_DataField");
    RBTN_DateData = named(new QRadioButton(QStringLiteral("Date time")), "RBTN_DateData");
    RBTN_PromptData = named(new QRadioButton(QStringLiteral("Prompt when printing")), "RBTN_PromptData");
    int origin = 0;
    for (QRadioButton* r : {RBTN_ConstData, RBTN_DataField, RBTN_DateData, RBTN_PromptData})
        m_dataRadios->addButton(r, origin++);
    connect(m_dataRadios, &QButtonGroup::idClicked, this, &TFM_MorePros::RBTN_ConstDataClick);
    // The hint words are the question asked when printing and the name a batch run answers by.
    LAB_Hint = named(new QLabel(QStringLiteral("Hint words")), "LAB_Hint");
    EDT_Hint = named(new QLineEdit(kDefaultHint), "EDT_Hint");
    LAB_Hint->setBuddy(EDT_Hint);
    EDT_ConstData = named(new QPlainTextEdit, "EDT_ConstData");
    EDT_ConstData->setAccessibleName(QStringLiteral("Const data"));
    EDT_ConstData->setTabChangesFocus(true);
    BTN_OpenPic = named(new QPushButton(QStringLiteral("Open picture ...")), "BTN_OpenPic");
    connect(BTN_OpenPic, &QPushButton::clicked, this, &TFM_MorePros::BTN_OpenPicClick);
    CBX_DataField = named(new QComboBox, "CBX_DataField");
    CBX_DataField->setAccessibleName(QStringLiteral("Data field"));
    BTN_Datasheet = named(new QPushButton(QStringLiteral("Datasheet ...")), "BTN_Datasheet");
    connect(BTN_Datasheet, &QPushButton::clicked, this, &TFM_MorePros::BTN_DatasheetClick);
    CBX_DateData = named(new QComboBox, "CBX_DateData");
    CBX_DateData->setAccessibleName(QStringLiteral("Date time"));
    // The item's index is the index into kDateTimeFunctions that LoadFromShape sets and
    // applyUnchecked reads back.
    for (const draw::TDateTimeFunction& f : draw::kDateTimeFunctions)
        CBX_DateData->addItem(QString::fromLatin1(f.Caption));
    CBX_DateData->setCurrentIndex(0);

    auto* g = new QGridLayout(page);
    g->addWidget(RBTN_ConstData, 0, 0);
    g->addWidget(BTN_OpenPic, 0, 1, Qt::AlignRight);
    g->addWidget(EDT_ConstData, 1, 0, 1, 2);
    g->addWidget(RBTN_DataField, 2, 0);
    g->addWidget(CBX_DataField, 3, 0);
    g->addWidget(BTN_Datasheet, 3, 1);
    g->addWidget(RBTN_DateData, 4, 0);
    g->addWidget(CBX_DateData, 5, 0, 1, 2);
    g->addWidget(RBTN_PromptData, 6, 0);
    auto* hint = new QHBoxLayout;
    hint->addWidget(LAB_Hint);
    hint->addWidget(EDT_Hint, 1);
    g->addLayout(hint, 7, 0, 1, 2);
    RBTN_ConstData->setChecked(true);
    RBTN_ConstDataClick(0);
}

// A zero or negative factor becomes 1, because applyUnchecked divides by m_unit; SetContext(sheet,
// 0) then shows lengths unconverted.
void TFM_MorePros::SetContext(data::TDatasheet* sheet, double unitFactor) {
    m_sheet = sheet;
    m_unit = unitFactor > 0 ? unitFactor : 1;
}

// With no sheet the list stays empty. Index -1 leaves no column chosen until LoadFromShape or
// BTN_DatasheetClick picks one by name.
void TFM_MorePros::refillColumns() {
    CBX_DataField->clear();
    if (m_sheet) CBX_DataField->addItems(m_sheet->ColumnNames());
    CBX_DataField->setCurrentIndex(-1);
}

// A null shape, or one without more properties, leaves the dialog as it was. m_loading silences
// the preview while the signals of the controls being filled fire, and one preview is drawn at the
// end. Clearing m_fontChanged makes OK keep the shape's font unless a font is chosen in this run.
// The data-source tab is never hidden.
void TFM_MorePros::LoadFromShape(TBaseShape* shape) {
    if (!shape || !shape->HasMoreProperties()) return;
    m_loading = true;
    refillColumns();
    m_shape = shape;
    m_fontChanged = false;
    const int kind = shape->Kind;
    m_pages->setTabVisible(m_pages->indexOf(TAB_Barcode), kind == draw::skBarcode);
    m_pages->setTabVisible(m_pages->indexOf(TAB_Picture), kind == draw::skPicture);
    m_pages->setTabVisible(m_pages->indexOf(TAB_Text), kind == draw::skText);
    // Shown again on every load, because a picture hides them and the dialog is reused.
    RBTN_DateData->setVisible(true);
    CBX_DateData->setVisible(true);

    if (auto* picture = dynamic_cast<draw::TxPicture*>(shape)) {
        m_pages->setCurrentWidget(TAB_Picture);
        RBTN_DateData->setVisible(false);
        CBX_DateData->setVisible(false);
        CKBX_Pic_Transparent->setChecked(picture->Transparent);
    } else if (auto* text = dynamic_cast<draw::TText*>(shape)) {
        m_pages->setCurrentWidget(TAB_Text);
        m_font = toQFont(text->Font);
        (text->DrawStyle == 0 ? RBTN_TXT_SingleLine : RBTN_TXT_Paragraph)->setChecked(true);
        CKBX_TXT_Shadow->setChecked(text->Shadow);
        CBX_TXT_HAlign->setCurrentIndex(text->HAlignment);
        CBX_TXT_VAlign->setCurrentIndex(text->VAlignment);
        RBTN_TXT_SingleLineClick(text->DrawStyle == 0 ? 0 : 1);
    } else if (auto* bar = dynamic_cast<draw::TxBarcode*>(shape)) {
        m_pages->setCurrentWidget(TAB_Barcode);
        m_font = toQFont(bar->Font);
        // A BarType beyond the list becomes -1. That clears the type box, leaves the type-specific
        // controls as they were, and applyUnchecked then keeps the shape's type and those
        // settings.
        const int type = bar->BarType < kSymbologyCount ? bar->BarType : -1;
        CBX_Bar_Type->setCurrentIndex(type);
        CBX_Bar_TypeChange(type);
        // The dialog works on copies of the four items; only applyUnchecked writes them to the
        // shape.
        m_items[0] = bar->AddOnItem;
        m_items[1] = bar->MaxiPostalItem;
        m_items[2] = bar->MaxiCountryItem;
        m_items[3] = bar->MaxiServiceItem;
        // Lengths are shown in the user's unit: a bar width of 0.0133 with a factor of 25.4 shows
        // as 0.3378.
        if (type >= 0 && type < kLinearCount) {
            CBX_Bar_ShowCode->setCurrentIndex(bar->ShowCodeAlign);
            SEDT_Bar_BarWid->setValue(round4(bar->BarWidthOf() * m_unit));
            CKBX_Bar_CheckSum->setChecked(bar->AddCheckChar);
            CKBX_Bar_TallBar->setChecked(bar->TallGuardBars);
            CKBX_Bar_BearBar->setChecked(bar->BearerBars);
        } else if (type == barcode::bcPDF417) {
            CBX_Bar_PDF_Ecc->setCurrentIndex(bar->EccLevel);
            SEDT_Bar_PDF_Cols->setValue(bar->Columns);
            SEDT_Bar_PDF_BarWid->setValue(round4(bar->BarWidthOf() * m_unit));
            SEDT_Bar_PDF_BarHet->setValue(round4(bar->BarHeight * m_unit));
            CKBX_Bar_PDF_Trunc->setChecked(bar->Truncated);
        } else if (type == barcode::bcMaxiCode) {
            CBX_Bar_Maxi_Mode->setCurrentIndex(bar->MaxiMode);
            // Called directly because the index may be unchanged, and then no signal fires to
            // update the carrier controls.
            CBX_Bar_Maxi_ModeChange(bar->MaxiMode);
        }
    }

    // The data origin picks the radio button and fills its control. Each branch calls
    // RBTN_ConstDataClick itself, because setChecked does not emit idClicked.
    auto* bound = dynamic_cast<draw::TDataBindRectShape*>(shape);
    switch (bound->DataOrigin) {
    case draw::doDatasheet:
        RBTN_DataField->setChecked(true);
        RBTN_ConstDataClick(draw::doDatasheet);
        // A stored column missing from the sheet gives -1, which leaves nothing chosen, so OK is
        // refused until a column is picked.
        CBX_DataField->setCurrentIndex(CBX_DataField->findText(bound->DataExpression, Qt::MatchExactly));
        break;
    case draw::doDateTime:
        RBTN_DateData->setChecked(true);
        RBTN_ConstDataClick(draw::doDateTime);
        // When no function's stored name matches, the list keeps the index it already had.
        for (std::size_t i = 0; i < draw::kDateTimeFunctions.size(); ++i)
            if (bound->DataExpression == QLatin1String(draw::kDateTimeFunctions[i].Stored))
                CBX_DateData->setCurrentIndex(static_cast<int>(i));
        break;
    case draw::doPrompt:
        RBTN_PromptData->setChecked(true);
        EDT_Hint->setText(bound->DataExpression);
        RBTN_ConstDataClick(draw::doPrompt);
        break;
    default:
        RBTN_ConstData->setChecked(true);
        // For a picture the box starts empty rather than showing the stored value; accept checks a
        // file name only when one is typed or chosen.
        EDT_ConstData->setPlainText(kind == draw::skPicture ? QString() : bound->DataValue);
        RBTN_ConstDataClick(draw::doConstant);
        break;
    }
    // Cleared before updatePreview, which would otherwise return at once.
    m_loading = false;
    updatePreview();
}

// Keeps the origin for accept and applyUnchecked, then enables only that origin's controls. Open
// picture needs constant data and a picture shape, so it stays off during construction, when
// m_shape is still null.
void TFM_MorePros::RBTN_ConstDataClick(int origin) {
    m_origin = origin;
    updatePreview();
    BTN_OpenPic->setEnabled(origin == draw::doConstant && m_shape && m_shape->Kind == draw::skPicture);
    EDT_ConstData->setEnabled(origin == draw::doConstant);
    CBX_DataField->setEnabled(origin == draw::doDatasheet);
    BTN_Datasheet->setEnabled(origin == draw::doDatasheet);
    CBX_DateData->setEnabled(origin == draw::doDateTime);
    LAB_Hint->setEnabled(origin == draw::doPrompt);
    EDT_Hint->setEnabled(origin == draw::doPrompt);
}

// Alignment applies to paragraph text; shadow and outline apply to a single-line label.
void TFM_MorePros::RBTN_TXT_SingleLineClick(int tag) {
    const bool paragraph = tag == 1;
    for (QWidget* w : {static_cast<QWidget*>(LAB_TXT_HAlign), static_cast<QWidget*>(CBX_TXT_HAlign),
                       static_cast<QWidget*>(LAB_TXT_VAlign), static_cast<QWidget*>(CBX_TXT_VAlign)})
        w->setEnabled(paragraph);
    CKBX_TXT_Shadow->setEnabled(!paragraph);
    CKBX_TXT_Outline->setEnabled(!paragraph);
}

// Edits a copy of the font and keeps it only on OK. A cancel on the text page discards any font
// picked earlier in this run, while a cancel on the barcode page keeps it.
void TFM_MorePros::fontClick(bool textPage) {
    QFont font = m_font;
    if (AskFont && AskFont(font)) {
        m_font = font;
        m_fontChanged = true;
    } else if (textPage) {
        m_fontChanged = false;
    }
}

void TFM_MorePros::BTN_OpenPicClick() {
    if (!AskPictureFile) return;
    const QString file = AskPictureFile();
    if (!file.isEmpty()) EDT_ConstData->setPlainText(file);
}

// An index below 0 (a cleared box) changes nothing. Indices 0 to 3 (UPC-A, UPC-E, EAN-8, EAN-13)
// allow a supplemental code and tall guard bars. Bearer bars are for Interleaved 2 of 5 only, and
// a check character for it and for indices 6 to 9 (Code11 to Code128). Maxicode rechecks its
// mode's carrier fields.
void TFM_MorePros::CBX_Bar_TypeChange(int i) {
    if (i < 0) return;
    if (i < kLinearCount) {
        m_barPages->setCurrentIndex(0);
        const bool eanUpc = i < 4;
        LAB_Bar_SuppCode->setEnabled(eanUpc);
        BTN_Bar_SuppCode->setEnabled(eanUpc);
        CKBX_Bar_TallBar->setEnabled(eanUpc);
        CKBX_Bar_BearBar->setEnabled(i == barcode::bcInterleaved2of5);
        CKBX_Bar_CheckSum->setEnabled(i == barcode::bcInterleaved2of5 || (i >= 6 && i <= 9));
    } else if (i == barcode::bcPDF417) {
        m_barPages->setCurrentIndex(1);
    } else if (i == barcode::bcMaxiCode) {
        m_barPages->setCurrentIndex(2);
        CBX_Bar_Maxi_ModeChange(CBX_Bar_Maxi_Mode->currentIndex());
    }
}

// Only the first two modes, the structured carrier messages (modes 2 and 3), take postal, country
// and service codes; any other index, -1 included, disables them.
void TFM_MorePros::CBX_Bar_Maxi_ModeChange(int index) {
    for (int i = 0; i < 3; ++i) {
        m_carrierLabels[i]->setEnabled(index >= 0 && index < 2);
        m_carrierButtons[i]->setEnabled(index >= 0 && index < 2);
    }
}

// Index 0 is the add-on code and 1 to 3 are postal, country and service. The wizard edits the
// dialog's copy in m_items.
void TFM_MorePros::editItem(int index) {
    if (EditItem) EditItem(m_items[index]);
}

// The datasheet window may add, rename or remove columns. The choice is kept by name, so it is
// restored when it still exists and cleared (-1) when it is gone or was empty.
void TFM_MorePros::BTN_DatasheetClick() {
    const QString remembered = CBX_DataField->currentText().trimmed();
    if (OpenDatasheet) OpenDatasheet();
    refillColumns();
    CBX_DataField->setCurrentIndex(remembered.isEmpty() ? -1 : CBX_DataField->findText(remembered));
}

// The help topic follows the visible tab; the data-source tab takes the last choice.
void TFM_MorePros::helpClick() {
    if (!ShowHelp) return;
    QWidget* page = m_pages->currentWidget();
    ShowHelp(page == TAB_Barcode   ? QStringLiteral("labdes_barpro.htm")
             : page == TAB_Picture ? QStringLiteral("labdes_picpro.htm")
             : page == TAB_Text    ? QStringLiteral("labdes_txtpro.htm")
                                   : QStringLiteral("labdes_edtobj_datasource.htm"));
}

// The checks run in order: constant text not empty (except for pictures), a column chosen, a hint
// given, a picture file that decodes, and barcode characters that are allowed. The first refusal
// shows its message and leaves the dialog open.
void TFM_MorePros::accept() {
    const bool picture = m_shape && m_shape->Kind == draw::skPicture;
    if (m_origin == draw::doConstant && !picture && EDT_ConstData->toPlainText().trimmed().isEmpty()) {
        if (ShowError) ShowError(QStringLiteral("Const data can not be empty!"));
        return;
    }
    if (m_origin == draw::doDatasheet && CBX_DataField->currentText().trimmed().isEmpty()) {
        if (ShowError) ShowError(QStringLiteral("There has no data field be selected!"));
        return;
    }
    if (m_origin == draw::doPrompt && EDT_Hint->text().trimmed().isEmpty()) {
        if (ShowError) ShowError(kEmptyHint);
        return;
    }
    if (m_origin == draw::doConstant && picture) {
        // A file that is no picture would otherwise leave the old picture in place without a word.
        const QString file = EDT_ConstData->toPlainText().trimmed();
        if (!file.isEmpty()) {
            QFile f(file);
            if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly) ||
                draw::DecodeImage(f.readAll()).isNull()) {
                if (ShowError)
                    ShowError(QStringLiteral("\"%1\" is not a picture this program can read.").arg(file));
                return;
            }
        }
    }
    if (auto* bar = dynamic_cast<draw::TxBarcode*>(m_shape); bar && m_origin == draw::doConstant) {
        const int type = CBX_Bar_Type->currentIndex();
        const barcode::TValidation v =
            barcode::ValidateBarcodeText(static_cast<barcode::TStBarCodeType>(type < 0 ? bar->BarType : type),
                                         markup::ToStoredText(EDT_ConstData->toPlainText()));
        // Only a character the symbology cannot hold is refused here: the shape would keep its old
        // symbol without a word. Lengths and check characters depend on settings the shape weighs.
        if (v.kind == barcode::vrBadCharacter) {
            if (ShowError) ShowError(QString::fromStdString(barcode::DescribeValidation(v)));
            return;
        }
    }
    // With a canvas, the change runs inside an edit scope named "Properties" for undo. A thrown
    // error is shown and keeps the dialog open; ApplyToShape has already put the shape back.
    try {
        if (m_shape && m_shape->Canvas) {
            draw::TShapeEditScope scope(*m_shape->Canvas, m_shape, "Properties");
            ApplyToShape(m_shape);
        } else {
            ApplyToShape(m_shape);
        }
    } catch (const std::exception& e) {
        if (ShowError) ShowError(QString::fromUtf8(e.what()));
        return;
    }
    QDialog::accept();
}

// A null shape, or one without more properties, is ignored. The state is saved first, and on any
// exception it is restored and the exception rethrown, so the caller can report it.
void TFM_MorePros::ApplyToShape(TBaseShape* shape) {
    if (!shape || !shape->HasMoreProperties()) return;
    // All or nothing: a setter that refuses part way puts the shape back as it was.
    const draw::TShapeState before = shape->SaveState();
    try {
        applyUnchecked(shape);
    } catch (...) {
        shape->RestoreState(before);
        throw;
    }
}

// Copies the controls into `shape` with no checks and no rollback. The preview uses it on its
// scratch copy, and ApplyToShape wraps it for the real shape.
void TFM_MorePros::applyUnchecked(TBaseShape* shape) {
    if (auto* picture = dynamic_cast<draw::TxPicture*>(shape)) {
        picture->SetTransparent(CKBX_Pic_Transparent->isChecked());
    } else if (auto* text = dynamic_cast<draw::TText*>(shape)) {
        if (m_fontChanged) text->SetFont(fromQFont(m_font, text->Font));
        const bool single = RBTN_TXT_SingleLine->isChecked();
        text->SetDrawStyle(single ? 0 : 1);
        text->SetHAlignment(CBX_TXT_HAlign->currentIndex());
        text->SetVAlignment(CBX_TXT_VAlign->currentIndex());
        text->SetShadow(CKBX_TXT_Shadow->isChecked());
        // Outline is written as a fill alpha of 0, and only for single-line text; an unchecked box
        // sets no alpha at all.
        if (CKBX_TXT_Outline->isChecked() && single) text->SetBrushAlphaPercent(0);
    } else if (auto* bar = dynamic_cast<draw::TxBarcode*>(shape)) {
        if (m_fontChanged) bar->Font = fromQFont(m_font, bar->Font);
        const int type = CBX_Bar_Type->currentIndex();
        // When the type box is cleared (-1), the shape keeps its type, and none of the
        // type-specific branches below run.
        if (type >= 0) bar->SetBarType(type);
        if (type >= 0 && type < kLinearCount) {
            bar->SetShowCodeAlign(CBX_Bar_ShowCode->currentIndex());
            bar->SetBarWidth(SEDT_Bar_BarWid->value() / m_unit);
            bar->SetAddCheckChar(CKBX_Bar_CheckSum->isChecked());
            bar->SetTallGuardBars(CKBX_Bar_TallBar->isChecked());
            bar->SetBearerBars(CKBX_Bar_BearBar->isChecked());
            bar->SetAddOnItem(m_items[0]);
            if (m_fontChanged) bar->SetBarcodeFont(bar->Font);
        } else if (type == barcode::bcPDF417) {
            bar->SetEccLevel(CBX_Bar_PDF_Ecc->currentIndex());
            bar->SetColumns(SEDT_Bar_PDF_Cols->value());
            bar->SetBarWidth(SEDT_Bar_PDF_BarWid->value() / m_unit);
            bar->SetBarHeight(static_cast<float>(SEDT_Bar_PDF_BarHet->value() / m_unit));
            bar->SetTruncated(CKBX_Bar_PDF_Trunc->isChecked());
        } else if (type == barcode::bcMaxiCode) {
            const int mode = CBX_Bar_Maxi_Mode->currentIndex();
            bar->SetMaxiMode(mode);
            // The carrier items are written only for the two structured carrier modes; other modes
            // leave the shape's items as they were.
            if (mode >= 0 && mode < 2) {
                bar->SetMaxiCountryItem(m_items[2]);
                bar->SetMaxiServiceItem(m_items[3]);
                bar->SetMaxiPostalItem(m_items[1]);
            }
        }
    }

    auto* bound = dynamic_cast<draw::TDataBindRectShape*>(shape);
    if (!bound) return;
    switch (m_origin) {
    case draw::doDatasheet: {
        const QString column = CBX_DataField->currentText();
        bound->SetDataOrigin(draw::doDatasheet);
        bound->SetDataExpression(column);
        // The shown value is the chosen column's cell in the sheet's current row; without a sheet
        // it is empty.
        bound->SetDataValue(m_sheet ? m_sheet->CellByName(column, m_sheet->CurrentRow()) : QString());
        break;
    }
    case draw::doDateTime: {
        // An index of -1 falls back to the first function. The value is evaluated now so the shape
        // has something to show.
        const QString name =
            QString::fromLatin1(draw::kDateTimeFunctions[std::max(0, CBX_DateData->currentIndex())].Stored);
        bound->SetDataOrigin(draw::doDateTime);
        bound->SetDataExpression(name);
        bound->SetDataValue(draw::EvaluateFunction(name));
        break;
    }
    case draw::doPrompt:
        bound->SetDataOrigin(draw::doPrompt);
        bound->SetDataExpression(EDT_Hint->text().trimmed());
        // A fixed placeholder value; the real answer is asked for when printing.
        bound->SetDataValue(QStringLiteral("Prompt"));
        break;
    default: {
        QString value = EDT_ConstData->toPlainText();
        // A single-line label keeps only the first line, so "ab\ncd" becomes "ab".
        if (shape->Kind == draw::skText && RBTN_TXT_SingleLine->isChecked())
            value = value.section(QLatin1Char('\n'), 0, 0);
        bound->SetDataOrigin(draw::doConstant);
        bound->SetDataValue(value);
        break;
    }
    }
}

} // namespace quill::app
