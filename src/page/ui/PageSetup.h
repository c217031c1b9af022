#pragma once
// The page setup dialog: printer, paper, orientation, margins, spacing, rows and columns, fill
// order and the label's figures, or a saved label template, on a working copy of the page info
// with a live miniature of the sheet. "&OK" copies the working copy back.

#include "page/PageInfo.h"
#include "page/TemplateStore.h"
#include "page/ui/Miniature.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace quill::page::ui {

class TFM_PageSetup : public QDialog {
public:
    TFM_PageSetup(TTemplateStore& templates, QWidget* parent = nullptr);
    ~TFM_PageSetup() override;

    // Fills the dialog from the page info (through a working copy) and shows it modally; OK
    // writes the working copy back and answers true.
    bool OpenFor(TPageInfo& pageInfo);
    // OpenFor without showing: fills the working copy and the controls.
    void Prepare(TPageInfo& pageInfo);

    // Start-up: selects the category, and when the template exists in it, loads it into the
    // working copy and copies that into the page info. True when a template was loaded.
    bool LoadDefaultTemplate(const QString& category, const QString& name, TPageInfo& pageInfo);

    void LoadTemplate(const QString& category, const QString& name);
    void DrawMiniature(THighlight highlight);
    void MarkCustom();

    // Reads glabels-3 template files (a file or a folder) into the user's templates and lists
    // them; shows and answers the summary.
    QString ImportTemplates(const QString& fileOrFolder);

    // Inches to the shown unit: 1 inch, 2.54 centimetre, 25.4 millimetre.
    void SetUnitFactor(double factor);
    double UnitFactor() const { return m_unitFactor; }

    const TPageInfo& WorkingCopy() const { return m_working; }
    TPageInfo& WorkingCopy() { return m_working; }

    // Set by the main window to its help window; the dialog passes the topic ("labelsetting.htm").
    std::function<void(const QString& topic)> ShowHelp;

private:
    void build();
    void fillControls();
    void fillCategories();
    void listTemplates(const QString& category);
    void applySearch();
    void fillPrinters();
    void fillPapers();
    void updateSizeLines();
    void updateEnabling();
    void message(int icon, const QString& text);
    double shown(float inches) const;
    float taken(double value) const;
    void setQuietly(QDoubleSpinBox* box, double value);
    void setQuietly(QSpinBox* box, int value);
    QString selectedCategory() const;
    QString selectedTemplate() const;

    // Change handlers.
    void onRows();
    void onCols();
    void onAutoCalc();
    void onMargin(int side);
    void onVSpacing();
    void onHSpacing();
    void onLabelWidth();
    void onLabelHeight();
    void onOutsideFigure();
    void onCR();
    void onInside();
    void onInsideFigure(bool markCustom = true);
    bool onInsideWidth(bool markCustom = true);
    bool onInsideHeight(bool markCustom = true);
    void onInsideCR();
    void onOrder();
    void onOrientation();
    void onPaper();
    void onPrinter();
    void onPrinterSetup();
    void onCategory();
    void onTemplate();
    void onSave();
    void onDelete();
    void onImportMenu();
    void onOK();
    void finishChange(THighlight highlight = THighlight::None);

    TTemplateStore& m_templates;
    TPageInfo m_working;
    TPageInfo* m_target = nullptr;
    bool m_ready = false;
    bool m_problemShown = false;
    double m_unitFactor = 1;

    QTabWidget* m_pages = nullptr;
    QListWidget* m_categories = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_templateList = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_import = nullptr;
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_cols = nullptr;
    QCheckBox* m_autoCalc = nullptr;
    QDoubleSpinBox* m_margins[4] = {}; // left, top, right, bottom
    QComboBox* m_vStyle = nullptr;
    QDoubleSpinBox* m_vSpace = nullptr;
    QComboBox* m_hStyle = nullptr;
    QDoubleSpinBox* m_hSpace = nullptr;
    QComboBox* m_orderStart = nullptr;
    QComboBox* m_orderDirection = nullptr;
    QComboBox* m_outsideFigure = nullptr;
    QDoubleSpinBox* m_labelWidth = nullptr;
    QDoubleSpinBox* m_labelHeight = nullptr;
    QDoubleSpinBox* m_cr = nullptr;
    QCheckBox* m_inside = nullptr;
    QComboBox* m_insideFigure = nullptr;
    QDoubleSpinBox* m_insideWidth = nullptr;
    QDoubleSpinBox* m_insideHeight = nullptr;
    QDoubleSpinBox* m_insideCR = nullptr;
    QComboBox* m_printers = nullptr;
    QPushButton* m_printerSetup = nullptr;
    QComboBox* m_papers = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    TMiniatureView* m_miniature = nullptr;
    QLabel* m_paperSize = nullptr;
    QLabel* m_labelSize = nullptr;
};

} // namespace quill::page::ui
