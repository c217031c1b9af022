/*
 * Shows one page of a print job in a scroll area. Prepare stores the document, first slot and
 * prompt answers and sizes the page field. RenderPage has a TPageRenderer draw the chosen page at
 * the screen's dpi into a label. zoom and place then size that label and centre it on a grey
 * sheet, with a black shadow frame behind it. The page field and the View list drive RenderPage
 * and zoom through their signals, and every resize re-runs place. m_baseSize keeps the unscaled
 * image size, so each zoom scales from the rendered page and not from the current one.
 */
#include "page/ui/PreviewWindow.h"

#include "page/PageRenderer.h"
#include "project/ProjectFile.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quill::page {

namespace {

// The classic application-workspace grey behind the sheet.
const QColor kWorkspace(0xAB, 0xAB, 0xAB);
constexpr int kShadowOffset = 3;

} // namespace

TFM_Preview::TFM_Preview(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FM_Preview"));
    setWindowTitle(QStringLiteral("Preview"));

    auto* setup = new QPushButton(QStringLiteral("&Setup ..."), this);
    setup->setObjectName(QStringLiteral("BTN_Setup"));
    m_scale = new QComboBox(this);
    m_scale->setObjectName(QStringLiteral("CBX_Scale"));
    m_scale->addItems({QStringLiteral("Actual Size"), QStringLiteral("Fill in Window"),
                       QStringLiteral("Fit Width"), QStringLiteral("75%"), QStringLiteral("50%"),
                       QStringLiteral("20%")});
    m_page = new QSpinBox(this);
    m_page->setObjectName(QStringLiteral("EDT_Page"));
    m_page->setRange(1, 1);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("BTN_Close"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(setup);
    auto* viewLabel = new QLabel(QStringLiteral("View"), this);
    viewLabel->setBuddy(m_scale);
    bar->addWidget(viewLabel);
    bar->addWidget(m_scale);
    auto* pageLabel = new QLabel(QStringLiteral("Page"), this);
    pageLabel->setBuddy(m_page);
    bar->addWidget(pageLabel);
    bar->addWidget(m_page);
    bar->addStretch();
    bar->addWidget(close);

    m_box = new QScrollArea(this);
    m_box->setObjectName(QStringLiteral("SB_Preview"));
    // The scroll area is not resizable, so it keeps the sheet at the size place gives it and shows
    // scroll bars when the image is larger than the viewport.
    m_box->setWidgetResizable(false);
    m_box->setFrameShape(QFrame::NoFrame);
    m_sheet = new QWidget;
    m_sheet->setAutoFillBackground(true);
    QPalette palette = m_sheet->palette();
    palette.setColor(QPalette::Window, kWorkspace);
    m_sheet->setPalette(palette);
    m_box->setPalette(palette);
    m_shadow = new QFrame(m_sheet);
    m_shadow->setObjectName(QStringLiteral("SHP_SD"));
    m_shadow->setAutoFillBackground(true);
    QPalette black = m_shadow->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_shadow->setPalette(black);
    // The image is created after the shadow under the same parent, so Qt paints it above the
    // shadow and only the shadow's offset edge shows.
    m_image = new QLabel(m_sheet);
    m_image->setObjectName(QStringLiteral("IMG_Preview"));
    m_image->setScaledContents(true);
    m_box->setWidget(m_sheet);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    top->setLayout(bar);
    layout->addWidget(top);
    layout->addWidget(m_box, 1);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(setup, &QPushButton::clicked, this, [this] {
        if (PageSetup) PageSetup();
    });
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) { RenderPage(page); });
    connect(m_scale, &QComboBox::currentIndexChanged, this, [this](int item) { zoom(item); });
}

void TFM_Preview::Prepare(project::TProjectDocument& doc, int firstSlot, const TPromptAnswers& answers) {
    m_doc = &doc;
    m_firstSlot = firstSlot;
    m_answers = answers;
    // The page count is slots per page P, then the labels plus the leading slots C, rounded up.
    // Example: 10 slots, 25 labels and a clamped first slot of 3 give C = 28 and 3 pages. A P of 0
    // gives 0 pages, which the clamp below still raises to 1.
    const long long P = PageSlots(doc.PageInfo);
    const long long C = doc.PageInfo.LabelCount + ClampedFirstSlot(doc.PageInfo, firstSlot);
    const long long pages = P > 0 ? (C + P - 1) / P : 0;
    // Signals are blocked so setting the range and value does not render through the page field's
    // handler. RenderPage(1) then draws once, even when the value was already 1 and no change
    // signal would fire.
    m_page->blockSignals(true);
    m_page->setRange(1, static_cast<int>(std::clamp<long long>(pages, 1, 999999999)));
    m_page->setValue(1);
    m_page->blockSignals(false);
    RenderPage(1);
}

void TFM_Preview::ShowJob(project::TProjectDocument& doc, int firstSlot, const TPromptAnswers& answers) {
    setWindowState(windowState() | Qt::WindowMaximized);
    Prepare(doc, firstSlot, answers);
    exec();
}

void TFM_Preview::RenderPage(int page) {
    if (!m_doc) return;
    QImage image;
    {
        TPageRenderer renderer(m_doc->Canvas, m_doc->PageInfo, m_doc->Datasheet);
        renderer.SetFirstSlot(m_firstSlot);
        const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
        try {
            // The answers given for this job, on every page without asking again.
            if (!m_answers.isEmpty()) renderer.Label().SetPromptAnswers(m_answers);
            image = renderer.PageImage(page, dpi);
        } catch (const std::exception&) {
            // A row the label cannot show leaves the sheet as far as it was drawn: nothing here.
        }
        // The renderer merged into its own copy; the label being edited still shows its row.
    }
    // When PageImage throws, image stays null, so the label is cleared and the base size becomes 0
    // by 0, for which ScaleFor answers 1.
    m_image->setPixmap(QPixmap::fromImage(image));
    m_baseSize = image.size();
    m_image->resize(m_baseSize);
    place();
}

// Items follow the View list's order: 1 fills the height and 2 fits the width, each leaving 50
// pixels of the viewport free. Example: a viewport 850 pixels high and a page 1600 high give (850
// - 50) / 1600 = 0.5.
double TFM_Preview::ScaleFor(int item) const {
    const QSize box = m_box->viewport()->size();
    switch (item) {
    case 1:
        return m_baseSize.height() > 0 ? (box.height() - 50.0) / m_baseSize.height() : 1;
    case 2:
        return m_baseSize.width() > 0 ? (box.width() - 50.0) / m_baseSize.width() : 1;
    case 3:
        return 0.75;
    case 4:
        return 0.5;
    case 5:
        return 0.2;
    default:
        return 1;
    }
}

void TFM_Preview::zoom(int item) {
    const double scale = ScaleFor(item);
    m_image->resize(static_cast<int>(std::lround(m_baseSize.width() * scale)),
                    static_cast<int>(std::lround(scale * m_baseSize.height())));
    place();
}

// Centred in the scroll box, never at a negative position; the shadow 3 pixels right and down.
void TFM_Preview::place() {
    const QSize box = m_box->viewport()->size();
    const QSize image = m_image->size();
    // Example: a 1000 by 800 viewport and a 700 by 900 image give left 150 and top 0. The sheet
    // becomes max(1000, 853) by max(800, 903), that is 1000 by 903, so only a vertical scroll bar
    // appears.
    const int dx = box.width() - image.width(), dy = box.height() - image.height();
    const int left = dx > 0 ? static_cast<int>(std::lround(dx / 2.0)) : 0;
    const int top = dy > 0 ? static_cast<int>(std::lround(dy / 2.0)) : 0;
    m_image->move(left, top);
    m_shadow->setGeometry(left + kShadowOffset, top + kShadowOffset, image.width(), image.height());
    m_sheet->resize(std::max(box.width(), left + image.width() + kShadowOffset),
                    std::max(box.height(), top + image.height() + kShadowOffset));
}

void TFM_Preview::resizeEvent(QResizeEvent* event) {
    // This only re-centres: the image keeps its size, so a Fill or Fit scale is computed again
    // only when the View list changes.
    QDialog::resizeEvent(event);
    place();
}

} // namespace quill::page
