/*
 * Builds and runs the Options dialog: a General tab with design unit, recent-file count and
 * default save folder, and an Advanced tab whose template group is shown but disabled. Execute
 * copies a TOptionValues into the controls with Fill, runs the dialog modally, and writes back
 * with Store only when OK closes it. The category and template combo boxes are linked, so choosing
 * a category refills the template list through fillTemplates. While Fill is setting them,
 * m_filling stops that refill so the stored template can still be selected. The folder chooser is
 * the replaceable ChooseFolder hook, so browse can run without a real dialog.
 */
#include "app/OptionsDialog.h"

#include "page/Templates.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quill::app {

namespace {
// Number of entries in the unit combo box (Inch, Centimeter, Millimeter); an incoming index
// outside 0..2 falls back to kDefaultUnit, which shows Centimeter.
constexpr int kUnitCount = 3;
constexpr int kDefaultUnit = 1;
} // namespace

TFM_Options::TFM_Options(const page::TTemplateFile* templates, QWidget* parent)
    : QDialog(parent), m_templates(templates) {
    setObjectName(QStringLiteral("FM_Options"));
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(414, 408);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PC_Options"));

    // General
    auto* general = new QWidget(m_pages);
    general->setObjectName(QStringLiteral("TS_General"));
    auto* generalLayout = new QVBoxLayout(general);

    auto* unitsGroup = new QGroupBox(QStringLiteral(" System Units"), general);
    auto* unitsLayout = new QHBoxLayout(unitsGroup);
    m_unit = new QComboBox(unitsGroup);
    m_unit->setObjectName(QStringLiteral("CBX_Unit"));
    m_unit->addItems({QStringLiteral("Inch"), QStringLiteral("Centimeter"), QStringLiteral("Millimeter")});
    auto* unitLabel = new QLabel(QStringLiteral("Units : "), unitsGroup);
    unitLabel->setBuddy(m_unit);
    m_unit->setAccessibleName(QStringLiteral("Units"));
    unitsLayout->addWidget(unitLabel);
    unitsLayout->addWidget(m_unit, 1);

    auto* recentGroup = new QGroupBox(QStringLiteral(" Recent Files"), general);
    auto* recentLayout = new QHBoxLayout(recentGroup);
    m_recent = new QSpinBox(recentGroup);
    m_recent->setObjectName(QStringLiteral("SEDT_Recent"));
    // With this range, an incoming RecentFileCount below 3, such as the struct's default 0, is
    // shown as 3 and stored back as 3 on OK.
    m_recent->setRange(3, 999);
    m_recent->setAccessibleName(QStringLiteral("Count of Recent Files Listed in File Menu"));
    auto* recentLabel = new QLabel(QStringLiteral("Count of Recent Files Listed in File Menu"), recentGroup);
    recentLabel->setBuddy(m_recent);
    recentLayout->addWidget(recentLabel, 1);
    recentLayout->addWidget(m_recent);

    auto* pathGroup = new QGroupBox(QStringLiteral(" Default Save Directory "), general);
    auto* pathLayout = new QHBoxLayout(pathGroup);
    m_path = new QLineEdit(pathGroup);
    m_path->setObjectName(QStringLiteral("Edt_DefPath"));
    m_path->setAccessibleName(QStringLiteral("Default Save Directory"));
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), pathGroup);
    browse->setObjectName(QStringLiteral("BTN_Browse"));
    // Without auto-default, Enter typed in the path field presses OK, the default button, rather
    // than Browse.
    browse->setAutoDefault(false);
    pathLayout->addWidget(m_path, 1);
    pathLayout->addWidget(browse);

    generalLayout->addWidget(unitsGroup);
    generalLayout->addWidget(recentGroup);
    generalLayout->addWidget(pathGroup);
    generalLayout->addStretch(1);

    // Advanced: shows the default label template; New applies it, the page setup chooses it.
    auto* advanced = new QWidget(m_pages);
    advanced->setObjectName(QStringLiteral("TS_Advanced"));
    auto* advancedLayout = new QVBoxLayout(advanced);
    auto* templatesGroup = new QGroupBox(QStringLiteral(" Default label templates "), advanced);
    auto* templatesLayout = new QGridLayout(templatesGroup);
    m_categories = new QComboBox(templatesGroup);
    m_categories->setObjectName(QStringLiteral("CBX_TemplatesDir"));
    m_categories->setAccessibleName(QStringLiteral("Category"));
    m_templateList = new QComboBox(templatesGroup);
    m_templateList->setObjectName(QStringLiteral("CBX_Templates"));
    m_templateList->setAccessibleName(QStringLiteral("Templates"));
    auto* categoryLabel = new QLabel(QStringLiteral("Category:"), templatesGroup);
    categoryLabel->setBuddy(m_categories);
    auto* templateLabel = new QLabel(QStringLiteral("Templates:"), templatesGroup);
    templateLabel->setBuddy(m_templateList);
    templatesLayout->addWidget(categoryLabel, 0, 0);
    templatesLayout->addWidget(m_categories, 0, 1);
    templatesLayout->addWidget(templateLabel, 1, 0);
    templatesLayout->addWidget(m_templateList, 1, 1);
    templatesLayout->setColumnStretch(1, 1);
    advancedLayout->addWidget(templatesGroup);
    advancedLayout->addStretch(1);
    // The user can see the default category and template here but cannot change them; Store still
    // reads whatever Fill selected.
    templatesGroup->setEnabled(false);

    m_pages->addTab(general, QStringLiteral("General"));
    m_pages->addTab(advanced, QStringLiteral("Advanced"));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("BTN_OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("BTN_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // Default hook: the platform folder dialog, which returns an empty string on Cancel.
    ChooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Please Select Directory: "), start,
                                                 QFileDialog::ShowDirsOnly);
    };

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &TFM_Options::browse);
    // currentIndexChanged also fires while Fill clears and refills the categories; categoryChanged
    // ignores those calls through m_filling.
    connect(m_categories, &QComboBox::currentIndexChanged, this, &TFM_Options::categoryChanged);
}

bool TFM_Options::Execute(TOptionValues& values) {
    Fill(values);
    // Each showing opens on the General tab, whichever tab was open when the dialog last closed.
    m_pages->setCurrentIndex(0);
    if (exec() != QDialog::Accepted) return false;
    Store(values);
    return true;
}

void TFM_Options::Fill(const TOptionValues& values) {
    m_filling = true;
    // For example, a DesignUnits of 5 or -1 shows Centimeter rather than leaving the box without a
    // selection.
    m_unit->setCurrentIndex(values.DesignUnits >= 0 && values.DesignUnits < kUnitCount ? values.DesignUnits
                                                                                       : kDefaultUnit);
    m_recent->setValue(values.RecentFileCount); // the box keeps 3..999
    m_path->setText(values.DefaultSavePath);

    m_categories->clear();
    if (m_templates) m_categories->addItems(m_templates->Categories());
    // An exact, case-sensitive search; a stored category that is no longer in the file gives -1,
    // which leaves no category and, through fillTemplates, an empty template list, so Store keeps
    // both old values.
    if (!values.DefaultTemplateDir.isEmpty())
        m_categories->setCurrentIndex(
            m_categories->findText(values.DefaultTemplateDir, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    else
        m_categories->setCurrentIndex(m_categories->count() > 0 ? 0 : -1);
    // Selects the stored template by its exact name within the chosen category; an empty name
    // selects nothing here.
    fillTemplates(values.DefaultTemplate.isEmpty() ? QString() : values.DefaultTemplate);
    // An empty stored template name falls back to the first template of the category.
    if (values.DefaultTemplate.isEmpty() && m_templateList->count() > 0) m_templateList->setCurrentIndex(0);
    m_filling = false;
}

void TFM_Options::fillTemplates(const QString& selected) {
    m_templateList->clear();
    // Without a category or a template file the list stays empty, and Store then leaves
    // DefaultTemplate unchanged.
    if (m_categories->currentIndex() < 0 || !m_templates) return;
    for (const QString& name : m_templates->Templates(m_categories->currentText()))
        m_templateList->addItem(name.trimmed());
    m_templateList->setCurrentIndex(
        selected.isEmpty()
            ? -1
            : m_templateList->findText(selected, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TFM_Options::categoryChanged(int) {
    // During Fill the category is set programmatically; refilling here would pick the first
    // template before Fill could select the stored one.
    if (m_filling) return;
    fillTemplates(QString());
    if (m_templateList->count() > 0) m_templateList->setCurrentIndex(0);
}

void TFM_Options::Store(TOptionValues& values) const {
    // The guard matters only if the box were empty; the constructor always gives it three items.
    if (m_unit->currentIndex() >= 0) values.DesignUnits = m_unit->currentIndex();
    values.RecentFileCount = m_recent->value();
    values.DefaultSavePath = m_path->text();
    // Trimmed text is saved, and a category or template with no selection leaves the previous
    // value, so the struct's defaults survive an empty template file.
    if (m_categories->currentIndex() >= 0) values.DefaultTemplateDir = m_categories->currentText().trimmed();
    if (m_templateList->currentIndex() >= 0) values.DefaultTemplate = m_templateList->currentText().trimmed();
}

void TFM_Options::browse() {
    const QString current = m_path->text();
    // The chooser starts in the typed folder only when it exists; otherwise an empty start leaves
    // the choice of folder to the dialog.
    const QString start = QFileInfo(current).isDir() ? current : QString();
    const QString chosen = ChooseFolder ? ChooseFolder(start) : QString();
    // A cancelled choice leaves the text as it was; a chosen path is shown with the platform's
    // separators, for example backslashes on Windows.
    if (!chosen.isEmpty()) m_path->setText(QDir::toNativeSeparators(chosen));
}

} // namespace quill::app
