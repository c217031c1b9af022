#pragma once
// The settings of a barcode, text or picture that the property panel leaves out, and where the
// object's value comes from. Made once and reused: what a shape does not set keeps its state
// from the previous use.

#include "draw/DataBoundShapes.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace quill::data {
class TDatasheet;
}
namespace quill::draw {
class TBaseCanvas;
class TBaseShape;
} // namespace quill::draw

namespace quill::app {

class TFM_DataSourceWzd;

class TFM_MorePros : public QDialog {
    Q_OBJECT
public:
    explicit TFM_MorePros(QWidget* parent = nullptr);
    ~TFM_MorePros() override;

    // The datasheet the column list and the bound values come from, and the design unit's
    // factor to inches (1, 2.54 or 25.4).
    void SetContext(data::TDatasheet* sheet, double unitFactor);
    void LoadFromShape(draw::TBaseShape* shape);
    // Writes the dialog into the shape; a refusal of the shape leaves it as it was and throws.
    void ApplyToShape(draw::TBaseShape* shape);

    bool FontChanged() const { return m_fontChanged; }
    int ChosenOrigin() const { return m_origin; }
    const draw::TCustomData& WorkingItem(int index) const { return m_items[index]; }

    // Hooks for the parts that open windows of their own (tests replace them).
    std::function<bool(QFont& font)> AskFont;              // false on Cancel
    std::function<QString()> AskPictureFile;               // "" on Cancel
    std::function<void()> OpenDatasheet;                   // modal datasheet window
    std::function<bool(draw::TCustomData& item)> EditItem; // the data source dialog
    std::function<void(const QString& topic)> ShowHelp;
    std::function<void(const QString& message)> ShowError;

    // The file-type choices of the open-picture dialog.
    static QString PictureFilter();

private:
    void buildBarcodePage(QWidget* page);
    void buildTextPage(QWidget* page);
    void buildDataPage(QWidget* page);
    void RBTN_ConstDataClick(int origin);
    void RBTN_TXT_SingleLineClick(int tag);
    void fontClick(bool textPage);
    void BTN_OpenPicClick();
    void CBX_Bar_TypeChange(int index);
    void CBX_Bar_Maxi_ModeChange(int index);
    void BTN_DatasheetClick();
    void refillColumns();
    void editItem(int index);
    void helpClick();
    void accept() override;
    void applyUnchecked(draw::TBaseShape* shape);
    // The barcode as OK would leave it, drawn beside the settings, with the reason a value is
    // refused; the edited shape is not touched.
    void updatePreview();

    bool m_loading = false;
    std::unique_ptr<draw::TBaseCanvas> m_previewCanvas;
    QLabel* LAB_Bar_Preview;
    QLabel* LAB_Bar_Refusal;

    data::TDatasheet* m_sheet = nullptr;
    double m_unit = 1;
    draw::TBaseShape* m_shape = nullptr;
    int m_origin = 0;
    bool m_fontChanged = false;
    QFont m_font;
    // Add-on, postal, country, service.
    draw::TCustomData m_items[4];
    TFM_DataSourceWzd* m_dataSource = nullptr;

    QTabWidget* m_pages;
    QWidget* TAB_Barcode;
    QWidget* TAB_Picture;
    QWidget* TAB_Text;
    QWidget* TAB_Data;

    QComboBox* CBX_Bar_Type;
    QStackedWidget* m_barPages;
    QComboBox* CBX_Bar_ShowCode;
    QDoubleSpinBox* SEDT_Bar_BarWid;
    QLabel* LAB_Bar_SuppCode;
    QPushButton* BTN_Bar_SuppCode;
    QCheckBox* CKBX_Bar_CheckSum;
    QCheckBox* CKBX_Bar_BearBar;
    QCheckBox* CKBX_Bar_TallBar;
    QComboBox* CBX_Bar_PDF_Ecc;
    QSpinBox* SEDT_Bar_PDF_Cols;
    QDoubleSpinBox* SEDT_Bar_PDF_BarWid;
    QDoubleSpinBox* SEDT_Bar_PDF_BarHet;
    QCheckBox* CKBX_Bar_PDF_Trunc;
    QComboBox* CBX_Bar_Maxi_Mode;
    QLabel* m_carrierLabels[3];
    QPushButton* m_carrierButtons[3];

    QCheckBox* CKBX_Pic_Transparent;

    QButtonGroup* m_textRadios;
    QRadioButton* RBTN_TXT_SingleLine;
    QRadioButton* RBTN_TXT_Paragraph;
    QCheckBox* CKBX_TXT_Shadow;
    QCheckBox* CKBX_TXT_Outline;
    QLabel* LAB_TXT_HAlign;
    QLabel* LAB_TXT_VAlign;
    QComboBox* CBX_TXT_HAlign;
    QComboBox* CBX_TXT_VAlign;

    QButtonGroup* m_dataRadios;
    QRadioButton* RBTN_ConstData;
    QRadioButton* RBTN_DataField;
    QRadioButton* RBTN_DateData;
    QRadioButton* RBTN_PromptData;
    QPlainTextEdit* EDT_ConstData;
    QPushButton* BTN_OpenPic;
    QComboBox* CBX_DataField;
    QPushButton* BTN_Datasheet;
    QComboBox* CBX_DateData;
    QLabel* LAB_Hint;
    QLineEdit* EDT_Hint;
};

} // namespace quill::app
