/*
 * Runs the page setup dialog that edits a label sheet layout: template, rows and columns, margins,
 * spacing, fill order, label and hole shapes, printer and paper. Every edit goes to the working
 * copy m_working; OK copies it into the page info given to Prepare or OpenFor and applies it to
 * the printer, while Cancel just rejects. fillControls loads the controls from m_working with
 * m_ready cleared, so the change handlers wired in build stay silent while it runs. Each handler
 * checks the new value, writes it to m_working, moves the selection to the custom template through
 * MarkCustom and redraws the miniature. Prepare or OpenFor must run before showing the dialog so
 * the controls match the page info.
 */
#include "page/ui/PageSetup.h"

#include "markup/StoredText.h"
#include "page/GlabelsImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace quill::page::ui {

namespace {

// The only printer entry when none is installed; fillPrinters then loads no paper table.
const QString kNoPrinters = QStringLiteral("No printers be found");

QString fromStored(const std::string& text) {
    return markup::FromStoredText(text);
}

// Returns the same pointer, so a widget is built and named in one expression.
template <class T> T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Two decimals match shown(), which rounds every converted length to hundredths.
QDoubleSpinBox* lengthBox(const char* name, double minimum, double maximum, double step) {
    auto* box = named(new QDoubleSpinBox, name);
    box->setDecimals(2);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    // A value counts when it is complete (Enter, leaving the field, the arrows), not per keystroke:
    // "1" on the way to "1.5" must not be refused or recomputed.
    box->setKeyboardTracking(false);
    return box;
}

QSpinBox* countBox(const char* name) {
    auto* box = named(new QSpinBox, name);
    // The lower bound 1 keeps zero rows or columns from being entered.
    box->setRange(1, 999);
    box->setKeyboardTracking(false);
    return box;
}

// The item index is the stored code, so the item order must match the numbers kept in TPageInfo.
QComboBox* choice(const char* name, const QStringList& items) {
    auto* box = named(new QComboBox, name);
    box->addItems(items);
    return box;
}

} // namespace

TFM_PageSetup::TFM_PageSetup(TTemplateStore& templates, QWidget* parent)
    : QDialog(parent), m_templates(templates) {
    setObjectName(QStringLiteral("FM_PageSetup"));
    setWindowTitle(QStringLiteral("Page Setup"));
    build();
    // m_target starts at the working copy, so OK before any Prepare copies nothing: onOK skips a
    // target that is m_working.
    m_target = &m_working;
    fillCategories();
    // With no categories the template list stays empty.
    if (m_categories->count() > 0) {
        m_categories->setCurrentRow(0);
        listTemplates(m_categories->item(0)->text());
    }
}

TFM_PageSetup::~TFM_PageSetup() = default;

void TFM_PageSetup::build() {
    m_pages = named(new QTabWidget, "PC_PageSetup");

    // " Templates"
    auto* templatesPage = new QWidget;
    m_categories = named(new QListWidget, "LST_Category");
    m_search = named(new QLineEdit, "EDT_Search");
    m_search->setPlaceholderText(QStringLiteral("Search templates"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(QStringLiteral("Search templates"));
    m_templateList = named(new QListWidget, "LST_Templates");
    m_save = named(new QPushButton(QStringLiteral("&Save...")), "BTN_Save");
    m_delete = named(new QPushButton(QStringLiteral("&Delete")), "BTN_Delete");
    m_import = named(new QPushButton(QStringLiteral("Import...")), "BTN_Import");
    {
        auto* lists = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        auto* categoryCaption = new QLabel(QStringLiteral("Category:"));
        categoryCaption->setBuddy(m_categories);
        left->addWidget(categoryCaption);
        left->addWidget(m_categories);
        auto* right = new QVBoxLayout;
        auto* templatesCaption = new QLabel(QStringLiteral("Templates:"));
        templatesCaption->setBuddy(m_templateList);
        right->addWidget(templatesCaption);
        right->addWidget(m_search);
        right->addWidget(m_templateList);
        lists->addLayout(left, 1);
        lists->addLayout(right, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(m_import);
        buttons->addStretch();
        buttons->addWidget(m_save);
        buttons->addWidget(m_delete);
        auto* page = new QVBoxLayout(templatesPage);
        page->addLayout(lists);
        page->addLayout(buttons);
    }
    m_pages->addTab(templatesPage, QStringLiteral(" Templates"));

    // "Page Settings"
    auto* layoutPage = new QWidget;
    m_rows = countBox("SEDT_Rows");
    m_cols = countBox("SEDT_Cols");
    m_autoCalc = named(new QCheckBox(QStringLiteral("Arrange by label size automatically")), "CKBX_AutoCalc");
    // The array index is the side number used by onMargin and its highlight table: 0 left, 1 top,
    // 2 right, 3 bottom.
    const char* marginNames[4] = {"SEDT_MarginLeft", "SEDT_MarginTop", "SEDT_MarginRight",
                                  "SEDT_MarginBottom"};
    for (int i = 0; i < 4; ++i)
        m_margins[i] = lengthBox(marginNames[i], 0, 999, 0.5);
    // Index 0, Custom, is the only style whose space field is enabled and validated; the other
    // styles ignore the gap.
    m_vStyle = choice("CBX_VStyle", {"Custom", "Top", "Center", "Bottom"});
    // The range lets negative gaps be entered.
    m_vSpace = lengthBox("SEDT_VSpace", -999, 999, 0.1);
    m_hStyle = choice("CBX_HStyle", {"Custom", "Left", "Center", "Right"});
    m_hSpace = lengthBox("SEDT_HSpace", -999, 999, 0.1);
    // The stored Order is the start index plus 4 times the direction index, as onOrder builds it
    // and fillControls splits it.
    m_orderStart = choice("CBX_OrderStart", {"LeftTop", "LeftBottom", "RightTop", "RightBottom"});
    m_orderDirection = choice("CBX_OrderDirection", {"Horizontal", "Vertical"});
    {
        auto* grid = named(new QGroupBox(QStringLiteral(" Rows and columns ")), "GB_Arrange");
        auto* g = new QFormLayout(grid);
        g->addRow(m_autoCalc);
        g->addRow(QStringLiteral("Rows:"), m_rows);
        g->addRow(QStringLiteral("Columns:"), m_cols);
        auto* margins = named(new QGroupBox(QStringLiteral(" Margins ")), "GB_Margins");
        auto* m = new QFormLayout(margins);
        m->addRow(QStringLiteral("Left:"), m_margins[0]);
        m->addRow(QStringLiteral("Top:"), m_margins[1]);
        m->addRow(QStringLiteral("Right:"), m_margins[2]);
        m->addRow(QStringLiteral("Bottom:"), m_margins[3]);
        auto* spacing = named(new QGroupBox(QStringLiteral(" Spacing ")), "GB_Spacing");
        auto* sp = new QFormLayout(spacing);
        sp->addRow(QStringLiteral("Vertical:"), m_vStyle);
        sp->addRow(QStringLiteral("V space:"), m_vSpace);
        sp->addRow(QStringLiteral("Horizontal:"), m_hStyle);
        sp->addRow(QStringLiteral("H space:"), m_hSpace);
        auto* order = named(new QGroupBox(QStringLiteral(" Order ")), "GB_Order");
        auto* o = new QFormLayout(order);
        o->addRow(QStringLiteral("Start:"), m_orderStart);
        o->addRow(QStringLiteral("Direction:"), m_orderDirection);
        auto* page = new QGridLayout(layoutPage);
        page->addWidget(grid, 0, 0);
        page->addWidget(margins, 0, 1);
        page->addWidget(spacing, 1, 0);
        page->addWidget(order, 1, 1);
    }
    m_pages->addTab(layoutPage, QStringLiteral("Page Settings"));

    // "Label Settings"
    auto* labelPage = new QWidget;
    m_outsideFigure = choice("CBX_OutsideFigure", {"Rectangle", "Ellipse"});
    m_labelWidth = lengthBox("SEDT_LabelWidth", 0.1, 100, 0.1);
    m_labelHeight = lengthBox("SEDT_LabelHeight", 0.1, 100, 0.1);
    // Unlike the other lengths, both corner ratios are written to and read from TPageInfo without
    // the unit factor.
    m_cr = lengthBox("SEDT_CR", 0, 0.5, 0.1);
    // Unchecked means no hole, kept as InsideFigure 2.
    m_inside = named(new QCheckBox(QStringLiteral("Inside hole figure and size ")), "CKBX_Inside");
    m_insideFigure = choice("CBX_InsideFigure", {"Rectangle", "Ellipse"});
    m_insideWidth = lengthBox("SEDT_InsideWidth", 0.1, 100, 0.1);
    m_insideHeight = lengthBox("SEDT_InsideHeight", 0.1, 100, 0.1);
    m_insideCR = lengthBox("SEDT_InsideCR", 0, 0.5, 0.1);
    {
        auto* outer = named(new QGroupBox(QStringLiteral(" Label ")), "GB_Outside");
        auto* o = new QFormLayout(outer);
        o->addRow(QStringLiteral("Figure:"), m_outsideFigure);
        o->addRow(QStringLiteral("Width:"), m_labelWidth);
        o->addRow(QStringLiteral("Height:"), m_labelHeight);
        o->addRow(QStringLiteral("CR"), m_cr);
        auto* inner = named(new QGroupBox, "GB_Inside");
        inner->setAccessibleName(QStringLiteral("Inside hole"));
        auto* i = new QFormLayout(inner);
        i->addRow(m_inside);
        i->addRow(QStringLiteral("Figure:"), m_insideFigure);
        i->addRow(QStringLiteral("Width:"), m_insideWidth);
        i->addRow(QStringLiteral("Height:"), m_insideHeight);
        i->addRow(QStringLiteral("CR"), m_insideCR);
        auto* page = new QVBoxLayout(labelPage);
        page->addWidget(outer);
        page->addWidget(inner);
        page->addStretch();
    }
    m_pages->addTab(labelPage, QStringLiteral("Label Settings"));

    // "Printer"
    auto* printerPage = new QWidget;
    m_printers = named(new QComboBox, "CBX_Printer");
    m_printerSetup = named(new QPushButton(QStringLiteral("&Printer ...")), "BTN_Printer");
    m_printers->setAccessibleName(QStringLiteral("Printer"));
    m_papers = named(new QComboBox, "CBX_Paper");
    m_portrait = named(new QRadioButton(QStringLiteral("Portrait")), "RBTN_Portrait");
    m_landscape = named(new QRadioButton(QStringLiteral("Landscape")), "RBTN_Landscape");
    {
        auto* page = new QFormLayout(printerPage);
        auto* printerRow = new QHBoxLayout;
        printerRow->addWidget(m_printers, 1);
        printerRow->addWidget(m_printerSetup);
        page->addRow(QStringLiteral("Printer:"), printerRow);
        page->addRow(QStringLiteral("Paper:"), m_papers);
        auto* orientation = named(new QGroupBox(QStringLiteral(" Orientation ")), "GB_Orientation");
        auto* o = new QHBoxLayout(orientation);
        o->addWidget(m_portrait);
        o->addWidget(m_landscape);
        page->addRow(orientation);
    }
    m_pages->addTab(printerPage, QStringLiteral("Printer"));

    // The miniature and the size lines.
    auto* preview = named(new QGroupBox(QStringLiteral(" Preview ")), "PNL_Preview");
    m_miniature = new TMiniatureView;
    m_miniature->setObjectName(QStringLiteral("IMG_Preview"));
    // The fixed size gives the box that DrawMiniature passes to PaintMiniature, through
    // contentsRect.
    m_miniature->setFixedSize(220, 260);
    m_miniature->setAccessibleName(QStringLiteral("Preview"));
    {
        auto* p = new QVBoxLayout(preview);
        p->addWidget(m_miniature);
    }
    m_paperSize = named(new QLabel, "LAB_PaperSize");
    m_labelSize = named(new QLabel, "LAB_LabelSize");

    auto* ok = named(new QPushButton(QStringLiteral("&OK")), "BTN_OK");
    auto* cancel = named(new QPushButton(QStringLiteral("&Cancel")), "BTN_Cancel");
    auto* help = named(new QPushButton(QStringLiteral("&Help")), "BTN_Help");
    ok->setDefault(true);

    auto* side = new QVBoxLayout;
    side->addWidget(preview);
    side->addWidget(m_paperSize);
    side->addWidget(m_labelSize);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_pages, 1);
    body->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(body);
    all->addLayout(buttons);

    // Change handlers; each does nothing while the controls are being filled.
    const auto when = [this](auto handler) {
        return [this, handler] {
            if (m_ready) (this->*handler)();
        };
    };
    connect(m_rows, &QSpinBox::valueChanged, this, when(&TFM_PageSetup::onRows));
    connect(m_cols, &QSpinBox::valueChanged, this, when(&TFM_PageSetup::onCols));
    connect(m_autoCalc, &QCheckBox::toggled, this, when(&TFM_PageSetup::onAutoCalc));
    for (int i = 0; i < 4; ++i)
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this, [this, i] {
            if (m_ready) onMargin(i);
        });
    connect(m_vStyle, &QComboBox::currentIndexChanged, this, when(&TFM_PageSetup::onVSpacing));
    connect(m_vSpace, &QDoubleSpinBox::valueChanged, this, when(&TFM_PageSetup::onVSpacing));
    connect(m_hStyle, &QComboBox::currentIndexChanged, this, when(&TFM_PageSetup::onHSpacing));
    connect(m_hSpace, &QDoubleSpinBox::valueChanged, this, when(&TFM_PageSetup::onHSpacing));
    connect(m_orderStart, &QComboBox::currentIndexChanged, this, when(&TFM_PageSetup::onOrder));
    connect(m_orderDirection, &QComboBox::currentIndexChanged, this, when(&TFM_PageSetup::onOrder));
    connect(m_outsideFigure, &QComboBox::currentIndexChanged, this, when(&TFM_PageSetup::onOutsideFigure));
    connect(m_labelWidth, &QDoubleSpinBox::valueChanged, this, when(&TFM_PageSetup::onLabelWidth));
    connect(m_labelHeight, &QDoubleSpinBox::valueChanged, this, when(&TFM_PageSetup::onLabelHeight));
    connect(m_cr, &QDoubleSpinBox::valueChanged, this, when(&TFM_PageSetup::onCR));
    connect(m_inside, &QCheckBox::toggled, this, when(&TFM_PageSetup::onInside));
    // The hole handlers are called without arguments only by relying on the default of their
    // markCustom flag, which a member pointer cannot supply, so they bypass when.
    connect(m_insideFigure, &QComboBox::currentIndexChanged, this, [this] {
        if (m_ready) onInsideFigure();
    });
    connect(m_insideWidth, &QDoubleSpinBox::valueChanged, this, [this] {
        if (m_ready) onInsideWidth();
    });
    connect(m_insideHeight, &QDoubleSpinBox::valueChanged, this, [this] {
        if (m_ready) onInsideHeight();
    });
    connect(m_insideCR, &QDoubleSpinBox::valueChanged, this, when(&TFM_PageSetup::onInsideCR));
    // Switching orientation toggles both buttons; acting only on the one turned on runs
    // onOrientation once.
    connect(m_portrait, &QRadioButton::toggled, this, [this](bool on) {
        if (m_ready && on) onOrientation();
    });
    connect(m_landscape, &QRadioButton::toggled, this, [this](bool on) {
        if (m_ready && on) onOrientation();
    });
    // activated fires only on a user pick, not when fillPapers or fillPrinters clear and reselect
    // the combo boxes.
    connect(m_papers, &QComboBox::activated, this, when(&TFM_PageSetup::onPaper));
    connect(m_printers, &QComboBox::activated, this, when(&TFM_PageSetup::onPrinter));
    connect(m_printerSetup, &QPushButton::clicked, this, when(&TFM_PageSetup::onPrinterSetup));
    connect(m_categories, &QListWidget::currentRowChanged, this, when(&TFM_PageSetup::onCategory));
    connect(m_templateList, &QListWidget::currentRowChanged, this, when(&TFM_PageSetup::onTemplate));
    // Search is not gated by m_ready; it only hides or shows items.
    connect(m_search, &QLineEdit::textChanged, this, [this] { applySearch(); });
    connect(m_save, &QPushButton::clicked, this, when(&TFM_PageSetup::onSave));
    connect(m_delete, &QPushButton::clicked, this, when(&TFM_PageSetup::onDelete));
    connect(m_import, &QPushButton::clicked, this, [this] { onImportMenu(); });
    connect(ok, &QPushButton::clicked, this, [this] { onOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        // Without a ShowHelp callback the Help button does nothing.
        if (ShowHelp) ShowHelp(QStringLiteral("labelsetting.htm"));
    });
}

// ---- units and quiet setters ----

double TFM_PageSetup::shown(float inches) const {
    // Converts inches to the shown unit rounded to hundredths; with factor 2.54, 0.3 in becomes
    // 0.762 and shows as 0.76.
    return std::round(static_cast<double>(inches) * m_unitFactor * 100.0) / 100.0;
}

float TFM_PageSetup::taken(double value) const {
    // Inverse of shown, without rounding: 0.76 with factor 2.54 gives about 0.2992 in.
    return static_cast<float>(value / m_unitFactor);
}

void TFM_PageSetup::SetUnitFactor(double factor) {
    // Zero, negative and NaN factors are ignored; before the first fill the factor takes effect at
    // the next Prepare.
    if (!(factor > 0)) return;
    m_unitFactor = factor;
    if (m_ready) fillControls();
}

void TFM_PageSetup::setQuietly(QDoubleSpinBox* box, double value) {
    // The previous m_ready is restored rather than set to true, so a quiet set inside a fill
    // leaves handlers blocked.
    const bool ready = std::exchange(m_ready, false);
    box->setValue(value);
    m_ready = ready;
}

void TFM_PageSetup::setQuietly(QSpinBox* box, int value) {
    const bool ready = std::exchange(m_ready, false);
    box->setValue(value);
    m_ready = ready;
}

void TFM_PageSetup::message(int icon, const QString& text) {
    // The int is taken as a QMessageBox icon; the title follows it, and exec blocks until the box
    // is closed.
    const auto kind = static_cast<QMessageBox::Icon>(icon);
    const QString title = kind == QMessageBox::Critical  ? QStringLiteral("Error")
                          : kind == QMessageBox::Warning ? QStringLiteral("Warning")
                                                         : QStringLiteral("Information");
    QMessageBox box(kind, title, text, QMessageBox::Ok, this);
    box.exec();
}

QString TFM_PageSetup::selectedCategory() const {
    const QListWidgetItem* item = m_categories->currentItem();
    return item ? item->text() : QString();
}

QString TFM_PageSetup::selectedTemplate() const {
    const QListWidgetItem* item = m_templateList->currentItem();
    return item ? item->text() : QString();
}

// ---- opening and filling ----

bool TFM_PageSetup::OpenFor(TPageInfo& pageInfo) {
    Prepare(pageInfo);
    // The store problem is shown once for the life of this dialog, not on every opening.
    if (!m_problemShown && !m_templates.Problem().isEmpty()) {
        m_problemShown = true;
        message(QMessageBox::Warning, m_templates.Problem());
    }
    return exec() == QDialog::Accepted;
}

void TFM_PageSetup::Prepare(TPageInfo& pageInfo) {
    // Passing m_working itself skips the copy and keeps the current target.
    if (&pageInfo != &m_working) {
        m_target = &pageInfo;
        m_working.CopyFrom(pageInfo);
    }
    // Clearing the search before filling lists every template of the chosen category.
    m_search->clear();
    fillControls();
}

void TFM_PageSetup::fillControls() {
    // Handlers stay blocked during the whole fill, so the setValue and setChecked calls below
    // change nothing in m_working.
    m_ready = false;
    // Printers come first because fillPrinters loads the paper table that fillPapers lists.
    fillPrinters();
    fillPapers();
    m_portrait->setChecked(m_working.Orientation == 0);
    m_landscape->setChecked(m_working.Orientation != 0);

    fillCategories();
    const QString dir = fromStored(m_working.TemplateDir);
    const QString name = fromStored(m_working.TemplateName);
    // Category and template are matched case-insensitively; without a match the selection
    // fillCategories restored stays.
    for (int i = 0; i < m_categories->count(); ++i)
        if (m_categories->item(i)->text().compare(dir, Qt::CaseInsensitive) == 0) {
            m_categories->setCurrentRow(i);
            break;
        }
    listTemplates(selectedCategory());
    for (int i = 0; i < m_templateList->count(); ++i)
        if (m_templateList->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
            m_templateList->setCurrentRow(i);
            break;
        }

    m_autoCalc->setChecked(m_working.AutoCalc);
    m_rows->setValue(m_working.Rows);
    m_cols->setValue(m_working.Cols);
    m_margins[0]->setValue(shown(m_working.MarginLeft));
    m_margins[1]->setValue(shown(m_working.MarginTop));
    m_margins[2]->setValue(shown(m_working.MarginRight));
    m_margins[3]->setValue(shown(m_working.MarginBottom));
    // A style above 3 is shown as Custom, and the space field shows 0 unless the style is Custom.
    m_vStyle->setCurrentIndex(m_working.VStyle <= 3 ? m_working.VStyle : 0);
    m_hStyle->setCurrentIndex(m_working.HStyle <= 3 ? m_working.HStyle : 0);
    m_vSpace->setValue(m_working.VStyle == 0 ? shown(m_working.VSpace) : 0);
    m_hSpace->setValue(m_working.HStyle == 0 ? shown(m_working.HSpace) : 0);
    // Order 6, for example, shows start 6 % 4 = 2, RightTop, and direction 6 / 4 % 2 = 1,
    // Vertical.
    m_orderStart->setCurrentIndex(m_working.Order % 4);
    m_orderDirection->setCurrentIndex(m_working.Order / 4 % 2);
    m_outsideFigure->setCurrentIndex(m_working.OutsideFigure == 1 ? 1 : 0);
    m_labelWidth->setValue(shown(m_working.LabelWidth));
    m_labelHeight->setValue(shown(m_working.LabelHeight));
    m_cr->setValue(m_working.CR);
    m_inside->setChecked(m_working.InsideFigure != 2);
    // Without a hole the figure combo keeps whatever index it had.
    if (m_working.InsideFigure != 2) m_insideFigure->setCurrentIndex(m_working.InsideFigure == 1 ? 1 : 0);
    m_insideWidth->setValue(shown(m_working.InsideWidth));
    m_insideHeight->setValue(shown(m_working.InsideHeight));
    m_insideCR->setValue(m_working.InsideCR);
    updateEnabling();
    // m_ready is set before drawing, since DrawMiniature does not check it.
    m_ready = true;
    DrawMiniature(THighlight::None);
}

void TFM_PageSetup::updateEnabling() {
    m_rows->setEnabled(!m_autoCalc->isChecked());
    m_cols->setEnabled(!m_autoCalc->isChecked());
    m_vSpace->setEnabled(m_vStyle->currentIndex() == 0);
    m_hSpace->setEnabled(m_hStyle->currentIndex() == 0);
    m_cr->setEnabled(m_outsideFigure->currentIndex() == 0);
    const bool inside = m_inside->isChecked();
    m_insideFigure->setEnabled(inside);
    m_insideWidth->setEnabled(inside);
    m_insideHeight->setEnabled(inside);
    m_insideCR->setEnabled(inside && m_insideFigure->currentIndex() == 0);
    // Save and Delete work only in row 0, the category MarkCustom selects for a custom layout.
    const bool custom = m_categories->currentRow() == 0;
    m_save->setEnabled(custom);
    m_delete->setEnabled(custom);
}

void TFM_PageSetup::fillCategories() {
    // Rebuilds the list and restores the previous category by exact text.
    const bool ready = std::exchange(m_ready, false);
    const QString current = selectedCategory();
    m_categories->clear();
    m_categories->addItems(m_templates.File().Categories());
    for (int i = 0; i < m_categories->count(); ++i)
        if (m_categories->item(i)->text() == current) m_categories->setCurrentRow(i);
    m_ready = ready;
}

void TFM_PageSetup::listTemplates(const QString& category) {
    const bool ready = std::exchange(m_ready, false);
    m_templateList->clear();
    // An empty category gives an empty list; applySearch then re-applies the current filter to the
    // new items.
    if (!category.isEmpty()) m_templateList->addItems(m_templates.File().UsableTemplates(category));
    applySearch();
    m_ready = ready;
}

void TFM_PageSetup::applySearch() {
    const QString text = m_search->text().trimmed();
    for (int i = 0; i < m_templateList->count(); ++i) {
        QListWidgetItem* item = m_templateList->item(i);
        // Matching is case-insensitive on the trimmed text; an empty search shows every item.
        // Hidden items stay in the list and can stay current.
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

void TFM_PageSetup::fillPrinters() {
    m_printers->clear();
    const QStringList printers = InstalledPrinters();
    if (printers.isEmpty()) {
        m_printers->addItem(kNoPrinters);
        m_printers->setCurrentIndex(0);
        return;
    }
    m_printers->addItems(printers);
    // The stored name is trimmed before lookup; an unknown name selects the first printer.
    const int at = static_cast<int>(printers.indexOf(markup::TrimBlanks(fromStored(m_working.PrinterName))));
    m_printers->setCurrentIndex(at >= 0 ? at : 0);
    try {
        m_working.LoadPaperTable(markup::ToStoredText(m_printers->currentText()));
    } catch (const EPageError& error) {
        message(QMessageBox::Critical, QString::fromStdString(error.what()));
    }
}

void TFM_PageSetup::fillPapers() {
    m_papers->clear();
    int selected = -1;
    for (const TPaperSizeInfo& paper : m_working.PaperTable) {
        // Only the first entry named like PaperName is selected; with no match the index is -1 and
        // no paper is shown.
        if (fromStored(paper.Name) == fromStored(m_working.PaperName) && selected < 0)
            selected = m_papers->count();
        m_papers->addItem(fromStored(paper.Name));
    }
    m_papers->setCurrentIndex(selected);
}

void TFM_PageSetup::updateSizeLines() {
    QString unit = QStringLiteral(" in");
    // The unit label is chosen from the factor: 2.54 gives cm, 25.4 gives mm, anything else in.
    if (std::abs(m_unitFactor - 2.54) < 1e-6)
        unit = QStringLiteral(" cm");
    else if (std::abs(m_unitFactor - 25.4) < 1e-6)
        unit = QStringLiteral(" mm");
    const auto text = [this](float inches) { return QString::number(shown(inches), 'f', 2); };
    m_paperSize->setText(QStringLiteral("Paper Size: ") + text(m_working.PaperWidth) + QStringLiteral(" x ") +
                         text(m_working.PaperHeight) + unit);
    m_labelSize->setText(QStringLiteral("Label Size: ") + text(m_working.LabelWidth) + QStringLiteral(" x ") +
                         text(m_working.LabelHeight) + unit);
}

void TFM_PageSetup::DrawMiniature(THighlight highlight) {
    const QSize box = m_miniature->contentsRect().size();
    // The widget's logical DPI gives one image pixel per screen pixel.
    m_miniature->SetMiniature(PaintMiniature(m_working, box, m_miniature->logicalDpiX(), highlight));
    updateSizeLines();
}

// ---- templates ----

bool TFM_PageSetup::LoadDefaultTemplate(const QString& category, const QString& name, TPageInfo& pageInfo) {
    const bool ready = std::exchange(m_ready, false);
    bool loaded = false;
    // The trimmed category must match a list entry exactly; otherwise nothing changes and false is
    // returned.
    for (int i = 0; i < m_categories->count(); ++i)
        if (m_categories->item(i)->text() == category.trimmed()) {
            m_categories->setCurrentRow(i);
            listTemplates(category.trimmed());
            loaded = ApplyDefaultTemplate(m_templates.File(), category, name, m_working);
            break;
        }
    m_ready = ready;
    // pageInfo receives the working copy only when the default template was applied.
    if (loaded) pageInfo.CopyFrom(m_working);
    return loaded;
}

void TFM_PageSetup::LoadTemplate(const QString& category, const QString& name) {
    try {
        m_templates.File().LoadTemplate(category, name, m_working);
    } catch (const EPageError& error) {
        message(QMessageBox::Critical, QString::fromStdString(error.what()));
    }
    fillControls();
}

void TFM_PageSetup::MarkCustom() {
    const QString custom = QString::fromLatin1(kCustomCategory);
    // Row 0 of the custom template list stands for the current custom layout; onDelete never
    // removes it. If it is already selected, only the names are reset.
    if (selectedCategory() == custom && selectedTemplate() == custom && m_categories->currentRow() == 0) {
        m_working.TemplateDir = m_working.TemplateName = kCustomCategory;
        return;
    }
    // Selecting the custom row runs with handlers blocked, so onCategory and onTemplate do not
    // reload a layout.
    const bool ready = std::exchange(m_ready, false);
    if (m_categories->count() > 0) {
        m_categories->setCurrentRow(0);
        listTemplates(custom);
        if (m_templateList->count() > 0) m_templateList->setCurrentRow(0);
    }
    m_working.TemplateDir = kCustomCategory;
    m_working.TemplateName = kCustomCategory;
    updateEnabling();
    m_ready = ready;
}

void TFM_PageSetup::finishChange(THighlight highlight) {
    MarkCustom();
    DrawMiniature(highlight);
}

void TFM_PageSetup::onCategory() {
    // Only lists the templates; a layout is loaded when a template row is picked, in onTemplate.
    listTemplates(selectedCategory());
    updateEnabling();
    m_templateList->setFocus();
}

void TFM_PageSetup::onTemplate() {
    const QString category = selectedCategory(), name = selectedTemplate();
    // Picking a template replaces the working layout and refills every control.
    if (!category.isEmpty() && !name.isEmpty()) LoadTemplate(category, name);
}

void TFM_PageSetup::onSave() {
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Save customize templates"),
                                               QStringLiteral("Please give a name for this template:"),
                                               QLineEdit::Normal, QString(), &ok)
                             .trimmed();
    if (!ok || name.isEmpty()) return;
    const QString custom = QString::fromLatin1(kCustomCategory);
    // Names are compared case-insensitively with the custom templates already stored.
    for (const QString& existing : m_templates.File().Templates(custom))
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            message(QMessageBox::Critical, QStringLiteral("This name has been exist!"));
            return;
        }
    try {
        // The hole checkbox state is saved along with the layout.
        m_templates.Writable().SaveTemplate(name, m_working, m_inside->isChecked());
    } catch (const EPageError& error) {
        message(QMessageBox::Critical, QString::fromStdString(error.what()));
        return;
    }
    // The new row is added and selected with handlers blocked, so onTemplate does not reload what
    // was just saved.
    const bool ready = std::exchange(m_ready, false);
    m_templateList->addItem(name);
    m_templateList->setCurrentRow(m_templateList->count() - 1);
    applySearch();
    m_working.TemplateDir = kCustomCategory;
    m_working.TemplateName = markup::ToStoredText(name);
    m_ready = ready;
}

void TFM_PageSetup::onDelete() {
    const int row = m_templateList->currentRow();
    // Deleting works only in the custom category, keeps at least one entry and never removes row
    // 0.
    if (m_categories->currentRow() != 0 || m_templateList->count() <= 1 || row <= 0) return;
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("Are you sure delete this template?"), QMessageBox::Yes | QMessageBox::No,
                    this);
    if (ask.exec() != QMessageBox::Yes) return;
    const QString name = m_templateList->item(row)->text();
    try {
        m_templates.Writable().DeleteTemplate(name);
    } catch (const EPageError& error) {
        message(QMessageBox::Critical, QString::fromStdString(error.what()));
        return;
    }
    const bool ready = std::exchange(m_ready, false);
    delete m_templateList->takeItem(row);
    m_ready = ready;
    // The layout stays; the template it came from is gone.
    if (fromStored(m_working.TemplateName).compare(name, Qt::CaseInsensitive) == 0) MarkCustom();
}

void TFM_PageSetup::onImportMenu() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MNU_Import"));
    const QString catalogue = GlabelsTemplateFolder();
    QString chosen;
    // The catalogue entry appears only when a glabels folder is found.
    if (!catalogue.isEmpty())
        menu.addAction(QStringLiteral("Installed glabels &catalogue"), [&] { chosen = catalogue; });
    menu.addAction(QStringLiteral("glabels template &file..."), [&] {
        chosen = QFileDialog::getOpenFileName(
            this, QStringLiteral("Import label templates"), catalogue,
            QStringLiteral("glabels templates (*.xml *.template);;All Files (*)"));
    });
    menu.addAction(QStringLiteral("Folder of glabels &templates..."), [&] {
        chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Import label templates"), catalogue);
    });
    menu.exec(m_import->mapToGlobal(QPoint(0, m_import->height())));
    // The actions run inside menu.exec and set chosen through the reference; dismissing the menu
    // or a file dialog leaves it empty.
    if (!chosen.isEmpty()) ImportTemplates(chosen);
}

QString TFM_PageSetup::ImportTemplates(const QString& fileOrFolder) {
    const TGlabelsImport result = ImportGlabelsTemplates(fileOrFolder);
    QString summary = result.Summary();
    // The store is written only when at least one template was read; a write failure returns its
    // error text in place of the summary.
    if (!result.Templates.empty()) {
        try {
            m_templates.Writable().PutTemplates(result.Templates);
        } catch (const EPageError& error) {
            summary = QString::fromStdString(error.what());
            message(QMessageBox::Critical, summary);
            return summary;
        }
        const bool ready = std::exchange(m_ready, false);
        // The lists are rebuilt with handlers blocked, and the previous category and template are
        // reselected by exact text.
        const QString category = selectedCategory(), name = selectedTemplate();
        fillCategories();
        listTemplates(category);
        for (int i = 0; i < m_templateList->count(); ++i)
            if (m_templateList->item(i)->text() == name) m_templateList->setCurrentRow(i);
        m_ready = ready;
    }
    // An import that found nothing is shown as a warning; the summary is returned either way.
    message(result.Templates.empty() ? QMessageBox::Warning : QMessageBox::Information, summary);
    return summary;
}

// ---- layout handlers ----

void TFM_PageSetup::onRows() {
    const int value = m_rows->value();
    // AutoRows bounds the count; a larger value is refused and the field shows the maximum, while
    // m_working.Rows keeps its old value.
    if (value > m_working.AutoRows()) {
        message(QMessageBox::Critical, QStringLiteral("Too many rows!"));
        setQuietly(m_rows, m_working.AutoRows());
        DrawMiniature(THighlight::None);
        return;
    }
    m_working.Rows = value;
    finishChange();
}

void TFM_PageSetup::onCols() {
    const int value = m_cols->value();
    if (value > m_working.AutoCols()) {
        message(QMessageBox::Critical, QStringLiteral("Too many Columns!"));
        setQuietly(m_cols, m_working.AutoCols());
        DrawMiniature(THighlight::None);
        return;
    }
    m_working.Cols = value;
    finishChange();
}

void TFM_PageSetup::onAutoCalc() {
    const bool on = m_autoCalc->isChecked();
    // Turning auto calculation on shows the computed counts; neither path marks the layout custom.
    m_working.SetAutoCalc(on);
    if (on) {
        setQuietly(m_rows, m_working.AutoRows());
        setQuietly(m_cols, m_working.AutoCols());
    }
    updateEnabling();
    DrawMiniature(THighlight::None);
}

void TFM_PageSetup::onMargin(int side) {
    const float value = taken(m_margins[side]->value());
    const float w = m_working.PaperWidth, h = m_working.PaperHeight;
    const bool autoOn = m_working.AutoCalc;
    static const THighlight kHighlight[4] = {THighlight::MarginLeft, THighlight::MarginTop,
                                             THighlight::MarginRight, THighlight::MarginBottom};
    bool accepted = false;
    QString refusal;
    switch (side) {
    case 0:
        // With auto calculation a margin must stay strictly below the paper side less the opposite
        // margin: on 8.5 in paper with a 0.5 right margin, 7.9 is taken and 8.0 refused. Without
        // it, left and top are bounded by the page info's maximum.
        accepted = autoOn ? value < w - m_working.MarginRight : !(value > m_working.MaxLeftMargin());
        refusal = QStringLiteral("Margin left is too large");
        if (accepted) m_working.MarginLeft = value;
        break;
    case 1:
        accepted = autoOn ? value < h - m_working.MarginBottom : !(value > m_working.MaxTopMargin());
        refusal = autoOn ? QStringLiteral("Margin top too large") : QStringLiteral("Margin top is too large");
        if (accepted) m_working.MarginTop = value;
        break;
    case 2:
        accepted = autoOn ? value < w - m_working.MarginLeft : !(value > m_working.MarginRight);
        refusal = QStringLiteral("Margin right is too large");
        if (accepted) m_working.MarginRight = value;
        break;
    default:
        accepted = autoOn ? value < h - m_working.MarginTop : !(value > m_working.MarginBottom);
        refusal = QStringLiteral("Margin bottom is too large");
        if (accepted) m_working.MarginBottom = value;
        break;
    }
    if (!accepted) {
        // The field keeps what was typed; the page info keeps its margin.
        message(QMessageBox::Critical, refusal);
        DrawMiniature(kHighlight[side]);
        return;
    }
    if (autoOn) {
        // Left and right, the even sides, change the column count; top and bottom change the rows.
        if (side % 2 == 0) {
            m_working.Cols = m_working.AutoCols();
            setQuietly(m_cols, m_working.Cols);
        } else {
            m_working.Rows = m_working.AutoRows();
            setQuietly(m_rows, m_working.Rows);
        }
    }
    finishChange(kHighlight[side]);
}

void TFM_PageSetup::onVSpacing() {
    // The style is stored even when the gap below is refused.
    m_working.VStyle = static_cast<std::uint8_t>(std::max(0, m_vStyle->currentIndex()));
    updateEnabling();
    if (m_working.VStyle == 0) {
        const float gap = taken(m_vSpace->value());
        // With auto calculation the gap must stay below the printable height, for example 11 - 0.5
        // - 0.5 = 10 inches.
        const bool accepted = m_working.AutoCalc
                                  ? gap < m_working.PaperHeight - m_working.MarginTop - m_working.MarginBottom
                                  : !(gap > m_working.MaxVSpace());
        if (!accepted) {
            message(QMessageBox::Critical, QStringLiteral("V space is too large"));
            DrawMiniature(THighlight::None);
            return;
        }
        m_working.VSpace = gap;
        if (m_working.AutoCalc) {
            m_working.Rows = m_working.AutoRows();
            setQuietly(m_rows, m_working.Rows);
        }
    }
    finishChange();
}

void TFM_PageSetup::onHSpacing() {
    // Mirrors onVSpacing across the page width, recomputing columns instead of rows.
    m_working.HStyle = static_cast<std::uint8_t>(std::max(0, m_hStyle->currentIndex()));
    updateEnabling();
    if (m_working.HStyle == 0) {
        const float gap = taken(m_hSpace->value());
        const bool accepted = m_working.AutoCalc
                                  ? gap < m_working.PaperWidth - m_working.MarginLeft - m_working.MarginRight
                                  : !(gap > m_working.MaxHSpace());
        if (!accepted) {
            message(QMessageBox::Critical, QStringLiteral("H space is too large"));
            DrawMiniature(THighlight::None);
            return;
        }
        m_working.HSpace = gap;
        if (m_working.AutoCalc) {
            m_working.Cols = m_working.AutoCols();
            setQuietly(m_cols, m_working.Cols);
        }
    }
    finishChange();
}

void TFM_PageSetup::onLabelWidth() {
    const float value = taken(m_labelWidth->value());
    // The width must be strictly below the printable width: 8.5 - 0.25 - 0.25 = 8.0 refuses 8.0.
    // Columns are recomputed even when auto calculation is off.
    if (!(value < m_working.PaperWidth - m_working.MarginLeft - m_working.MarginRight)) {
        message(QMessageBox::Critical, QStringLiteral("Label width is too large"));
        DrawMiniature(THighlight::None);
        return;
    }
    m_working.LabelWidth = value;
    m_working.Cols = m_working.AutoCols();
    setQuietly(m_cols, m_working.Cols);
    finishChange();
}

void TFM_PageSetup::onLabelHeight() {
    const float value = taken(m_labelHeight->value());
    // Same rule over the printable height, recomputing rows.
    if (!(value < m_working.PaperHeight - m_working.MarginTop - m_working.MarginBottom)) {
        message(QMessageBox::Critical, QStringLiteral("Label Height is too large"));
        DrawMiniature(THighlight::None);
        return;
    }
    m_working.LabelHeight = value;
    m_working.Rows = m_working.AutoRows();
    setQuietly(m_rows, m_working.Rows);
    finishChange();
}

void TFM_PageSetup::onOutsideFigure() {
    m_working.OutsideFigure = static_cast<std::uint8_t>(std::max(0, m_outsideFigure->currentIndex()));
    updateEnabling();
    finishChange();
}

void TFM_PageSetup::onCR() {
    // Like the inside ratio, stored without unit conversion.
    m_working.CR = static_cast<float>(m_cr->value());
    finishChange();
}

void TFM_PageSetup::onInside() {
    updateEnabling();
    if (m_inside->isChecked()) {
        // Checking the box reads all three hole fields into m_working without marking each change;
        // a too large width or height is reported and left out.
        onInsideFigure(false);
        onInsideWidth(false);
        onInsideHeight(false);
    } else {
        m_working.InsideFigure = 2;
    }
    DrawMiniature(THighlight::None);
}

void TFM_PageSetup::onInsideFigure(bool markCustom) {
    m_working.InsideFigure = static_cast<std::uint8_t>(std::max(0, m_insideFigure->currentIndex()));
    updateEnabling();
    // onInside passes false so its three calls do not each switch to the custom template.
    if (markCustom) finishChange();
}

bool TFM_PageSetup::onInsideWidth(bool markCustom) {
    const float value = taken(m_insideWidth->value());
    // The hole must be strictly narrower than the label; the result tells the caller whether the
    // value was taken.
    if (value >= m_working.LabelWidth) {
        message(QMessageBox::Critical, QStringLiteral("Label hole width is too large"));
        DrawMiniature(THighlight::None);
        return false;
    }
    m_working.InsideWidth = value;
    if (markCustom) finishChange();
    return true;
}

bool TFM_PageSetup::onInsideHeight(bool markCustom) {
    const float value = taken(m_insideHeight->value());
    if (value >= m_working.LabelHeight) {
        message(QMessageBox::Critical, QStringLiteral("Label hole height is too large"));
        DrawMiniature(THighlight::None);
        return false;
    }
    m_working.InsideHeight = value;
    if (markCustom) finishChange();
    return true;
}

void TFM_PageSetup::onInsideCR() {
    m_working.InsideCR = static_cast<float>(m_insideCR->value());
    finishChange();
}

void TFM_PageSetup::onOrder() {
    // RightBottom (3) with Vertical (1) gives 3 + 4 = 7; the change is drawn with slot numbers and
    // not marked custom.
    m_working.Order = static_cast<std::uint8_t>(std::max(0, m_orderStart->currentIndex()) +
                                                4 * std::max(0, m_orderDirection->currentIndex()));
    DrawMiniature(THighlight::Order);
}

// ---- paper, orientation and printer ----

void TFM_PageSetup::onOrientation() {
    const std::uint8_t wanted = m_landscape->isChecked() ? 1 : 0;
    // Returns when the stored orientation is unchanged; otherwise the paper sides are swapped and
    // the layout rotated before the refill, which also redraws.
    if (wanted == m_working.Orientation) return;
    m_working.SetOrientation(wanted);
    m_working.SwapPaperSides();
    m_working.RotateLayout();
    MarkCustom();
    fillControls();
}

void TFM_PageSetup::onPaper() {
    const int index = m_papers->currentIndex();
    // Returns for no selection or an index outside the paper table.
    if (index < 0 || index >= static_cast<int>(m_working.PaperTable.size())) return;
    const TPaperSizeInfo paper = m_working.PaperTable[static_cast<std::size_t>(index)];
    m_working.SetPaperName(paper.Name);
    m_working.PaperType = paper.PaperType;
    m_working.PaperWidth = paper.Width;
    m_working.PaperHeight = paper.Height;
    // The layout is rotated only when the chosen paper's orientation differs from the stored one.
    if (m_working.Orientation != paper.Orientation) {
        m_working.RotateLayout();
        m_working.SetOrientation(0);
    }
    MarkCustom();
    fillControls();
}

void TFM_PageSetup::onPrinter() {
    // Returns when no printer is installed, as with the placeholder entry.
    if (!PrinterInstalled()) return;
    m_working.PrinterName = markup::ToStoredText(m_printers->currentText());
    const bool ready = std::exchange(m_ready, false);
    try {
        // The paper table is reloaded for the new printer with handlers blocked; a failure is
        // reported and the paper list is rebuilt from what remains.
        m_working.LoadPaperTable(m_working.PrinterName);
    } catch (const EPageError& error) {
        message(QMessageBox::Critical, QString::fromStdString(error.what()));
    }
    fillPapers();
    m_ready = ready;
    finishChange();
}

void TFM_PageSetup::onPrinterSetup() {
    try {
        // The working settings are applied to the printer first, so the print dialog opens with
        // them.
        m_working.ApplyToPrinter();
    } catch (const EPageError& error) {
        message(QMessageBox::Critical, QString::fromStdString(error.what()));
        return;
    }
    QPrintDialog dialog(&CurrentPrinter(), this);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    // Cancelling the print dialog leaves m_working untouched.
    if (dialog.exec() != QDialog::Accepted) return;
    if (!PrinterInstalled()) return;
    m_working.ReadPrinterPaper();
    m_working.PrinterName = markup::ToStoredText(CurrentPrinterName());
    // A different paper form marks the layout custom before the paper name changes; size and type
    // are always read back from the printer.
    if (m_working.PaperName != m_working.PrinterFormName) {
        MarkCustom();
        m_working.SetPaperName(m_working.PrinterFormName);
    }
    m_working.PaperType = m_working.PrinterPaperType;
    m_working.PaperWidth = m_working.PrinterPaperWidth;
    m_working.PaperHeight = m_working.PrinterPaperHeight;
    if (m_working.Orientation != m_working.PrinterOrientation) {
        m_working.RotateLayout();
        m_working.SetOrientation(m_working.PrinterOrientation);
    }
    fillControls();
}

void TFM_PageSetup::onOK() {
    // The target is written only when it is separate from the working copy.
    if (m_target && m_target != &m_working) {
        m_target->CopyFrom(m_working);
        try {
            m_target->ApplyToPrinter();
        } catch (const EPageError& error) {
            // The layout is taken; only the printer could not follow it.
            message(QMessageBox::Critical, QString::fromStdString(error.what()));
        }
    }
    accept();
}

} // namespace quill::page::ui
