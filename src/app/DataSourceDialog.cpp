/*
 * Lays out four radio rows (constant text, datasheet column, date/time function, prompt), each
 * beside its editors, with button ids 0 to 3 in that order, which the handlers compare with the
 * draw origin constants. Open copies a record into the widgets and keeps a pointer to it.
 * RBTN_ConstDataClick enables only the chosen row and hides the rows the record's AllowedOrigins
 * bits forbid. accept builds a changed copy and writes it back only once its checks pass. Without
 * an Open before exec there is no record, and OK just closes.
 */
#include "app/DataSourceDialog.h"

#include "data/Datasheet.h"
#include "draw/DateTimeFunctions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quill::app {

namespace {

// Sets the object name and hands the widget back, so it can wrap the `new` expression in one line.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TFM_DataSourceWzd::TFM_DataSourceWzd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFM_DataSourceWzd"));
    setWindowTitle(QStringLiteral("Data Source"));
    auto* grid = new QGridLayout;
    m_radios = new QButtonGroup(this);
    RBTN_ConstData = named(new QRadioButton(QStringLiteral("Const data")), "RBTN_ConstData");
    EDT_ConstData = named(new QPlainTextEdit(QStringLiteral("12345")), "EDT_ConstData");
    EDT_ConstData->setAccessibleName(QStringLiteral("Const data"));
    EDT_ConstData->setTabChangesFocus(true);
    RBTN_DataField = named(new QRadioButton(QStringLiteral("Data field")), "RBTN_DataField");
    CBX_DataField = named(new QComboBox, "CBX_DataField");
    CBX_DataField->setAccessibleName(QStringLiteral("Data field"));
    BTN_Datasheet = named(new QPushButton(QStringLiteral("Datasheet ...")), "BTN_Datasheet");
    RBTN_DateData = named(new QRadioButton(QStringLiteral("Date time")), "RBTN_DateData");
    CBX_DateData = named(new QComboBox, "CBX_DateData");
    CBX_DateData->setAccessibleName(QStringLiteral("Date time"));
    // Captions are added in table order, so a combo index is also an index into
    // kDateTimeFunctions, which Open and accept both rely on.
    for (const draw::TDateTimeFunction& f : draw::kDateTimeFunctions)
        CBX_DateData->addItem(QString::fromLatin1(f.Caption));
    CBX_DateData->setCurrentIndex(0);
    RBTN_PromptData = named(new QRadioButton(QStringLiteral("Prompt when printing")), "RBTN_PromptData");
    BLV_Prompt = named(new QGroupBox, "BLV_Prompt");
    LAB_Hint = named(new QLabel(QStringLiteral("Hint words")), "LAB_Hint");
    EDT_Hint = named(new QLineEdit(kDefaultHint), "EDT_Hint");
    LAB_Hint->setBuddy(EDT_Hint);
    CKBX_SavePromptData =
        named(new QCheckBox(QStringLiteral("Save inputed data to datasheet")), "CKBX_SavePromptData");
    auto* promptLayout = new QGridLayout(BLV_Prompt);
    promptLayout->addWidget(LAB_Hint, 0, 0);
    promptLayout->addWidget(EDT_Hint, 0, 1);
    promptLayout->addWidget(CKBX_SavePromptData, 1, 0, 1, 2);

    // Ids follow list order: constant 0, column 1, date 2, prompt 3.
    int origin = 0;
    for (QRadioButton* r : {RBTN_ConstData, RBTN_DataField, RBTN_DateData, RBTN_PromptData})
        m_radios->addButton(r, origin++);
    connect(m_radios, &QButtonGroup::idClicked, this, &TFM_DataSourceWzd::RBTN_ConstDataClick);
    connect(BTN_Datasheet, &QPushButton::clicked, this, &TFM_DataSourceWzd::BTN_DatasheetClick);

    grid->addWidget(RBTN_ConstData, 0, 0);
    grid->addWidget(EDT_ConstData, 0, 1, 1, 2);
    grid->addWidget(RBTN_DataField, 1, 0);
    grid->addWidget(CBX_DataField, 1, 1);
    grid->addWidget(BTN_Datasheet, 1, 2);
    grid->addWidget(RBTN_DateData, 2, 0);
    grid->addWidget(CBX_DateData, 2, 1, 1, 2);
    grid->addWidget(RBTN_PromptData, 3, 0);
    grid->addWidget(BLV_Prompt, 3, 1, 1, 2);

    auto* buttons = new QDialogButtonBox;
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("BTN_Help"));
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BTN_OK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BTN_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFM_DataSourceWzd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        if (ShowHelp) ShowHelp(QStringLiteral("labdes_edtobj_datasource.htm"));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // setChecked does not emit idClicked, so the handler is called by hand to set the first
    // enabled and visible state; with no record yet, all four rows show.
    RBTN_ConstData->setChecked(true);
    RBTN_ConstDataClick(0);
}

void TFM_DataSourceWzd::Open(draw::TCustomData& record, data::TDatasheet* sheet) {
    m_record = &record;
    m_sheet = sheet;
    refillColumns();
    switch (record.Origin) {
    case draw::doDatasheet:
        RBTN_DataField->setChecked(true);
        // findText gives -1 when the stored column no longer exists, which leaves no column
        // chosen, and accept will then refuse OK.
        CBX_DataField->setCurrentIndex(CBX_DataField->findText(record.Expression, Qt::MatchExactly));
        break;
    case draw::doDateTime:
        RBTN_DateData->setChecked(true);
        // The last matching entry wins; with no match, the combo keeps whatever index it already
        // had.
        for (std::size_t i = 0; i < draw::kDateTimeFunctions.size(); ++i)
            if (record.Expression == QLatin1String(draw::kDateTimeFunctions[i].Stored))
                CBX_DateData->setCurrentIndex(static_cast<int>(i));
        break;
    case draw::doPrompt:
        RBTN_PromptData->setChecked(true);
        EDT_Hint->setText(record.Expression);
        break;
    // Any other origin value, unknown ones included, is shown as a constant, and the editor gets
    // the record's Value, not its Expression.
    default:
        EDT_ConstData->setPlainText(record.Value);
        RBTN_ConstData->setChecked(true);
        break;
    }
    // setChecked above fired no handler, so the checked id is passed on directly; for example, a
    // record with the prompt origin gives id 3, and only the hint row is enabled.
    RBTN_ConstDataClick(m_radios->checkedId());
}

void TFM_DataSourceWzd::RBTN_ConstDataClick(int origin) {
    m_origin = origin;
    EDT_ConstData->setEnabled(origin == draw::doConstant);
    CBX_DataField->setEnabled(origin == draw::doDatasheet);
    BTN_Datasheet->setEnabled(origin == draw::doDatasheet);
    CBX_DateData->setEnabled(origin == draw::doDateTime);
    LAB_Hint->setEnabled(origin == draw::doPrompt);
    EDT_Hint->setEnabled(origin == draw::doPrompt);
    CKBX_SavePromptData->setEnabled(origin == draw::doPrompt);

    // Bit n of AllowedOrigins allows row n: 0x5 (bits 0 and 2) shows the constant and date rows
    // and hides the column and prompt rows. Hiding a row does not uncheck its radio.
    const int allowed = m_record ? m_record->AllowedOrigins : 0xF;
    const auto show = [allowed](int bit, std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            w->setVisible((allowed >> bit) & 1);
    };
    show(0, {RBTN_ConstData, EDT_ConstData});
    show(1, {RBTN_DataField, CBX_DataField, BTN_Datasheet});
    show(2, {RBTN_DateData, CBX_DateData});
    show(3, {RBTN_PromptData, BLV_Prompt});
}

void TFM_DataSourceWzd::refillColumns() {
    CBX_DataField->clear();
    if (m_sheet) CBX_DataField->addItems(m_sheet->ColumnNames());
    // Index -1 leaves no column chosen until Open or the user picks one.
    CBX_DataField->setCurrentIndex(-1);
}

void TFM_DataSourceWzd::BTN_DatasheetClick() {
    // The chosen name is taken before OpenDatasheet can rename or drop columns; after the refill,
    // the same name is looked up again and gives -1 if it is gone.
    const QString remembered = CBX_DataField->currentText().trimmed();
    if (OpenDatasheet) OpenDatasheet();
    refillColumns();
    CBX_DataField->setCurrentIndex(remembered.isEmpty() ? -1 : CBX_DataField->findText(remembered));
}

void TFM_DataSourceWzd::accept() {
    if (!m_record) return QDialog::accept();
    // Edits go to a copy, so an early return on a refusal leaves the caller's record untouched.
    draw::TCustomData r = *m_record;
    r.Origin = static_cast<std::uint8_t>(m_origin);
    switch (m_origin) {
    case draw::doDatasheet: {
        // An item bound to no column would print blank on every label: ask for one instead.
        const QString column = CBX_DataField->currentText().trimmed();
        if (CBX_DataField->currentIndex() < 0 || column.isEmpty()) {
            if (ShowError) ShowError(QStringLiteral("There has no data field be selected!"));
            return;
        }
        r.Expression = column;
        // Value previews the cell in row 1 of that column; with no sheet it is empty.
        r.Value = m_sheet ? m_sheet->CellByName(column, 1) : QString();
        break;
    }
    case draw::doDateTime: {
        // std::max turns an empty selection (-1) into the first function.
        const QString name =
            QString::fromLatin1(draw::kDateTimeFunctions[std::max(0, CBX_DateData->currentIndex())].Stored);
        r.Expression = name;
        // Value holds the function's result as evaluated now; Expression keeps the stored name for
        // later evaluation.
        r.Value = draw::EvaluateFunction(name);
        break;
    }
    case draw::doPrompt:
        if (EDT_Hint->text().trimmed().isEmpty()) {
            if (ShowError) ShowError(kEmptyHint);
            return;
        }
        r.Expression = EDT_Hint->text().trimmed();
        // Expression is the trimmed hint, and Value is the fixed text "Prompt".
        r.Value = QStringLiteral("Prompt");
        break;
    default:
        // A constant keeps the editor text untrimmed as both its Value and its Expression.
        r.Value = r.Expression = EDT_ConstData->toPlainText();
        break;
    }
    *m_record = r;
    QDialog::accept();
}

} // namespace quill::app
