#pragma once
// The live miniature of the sheet in the page setup dialog: every label slot where LabelCell puts
// it, the hole of each label, the fill order or the printable area of a margin on request.

#include "page/PageInfo.h"

#include <QImage>
#include <QWidget>

namespace quill::page::ui {

enum class THighlight { None, MarginLeft, MarginTop, MarginRight, MarginBottom, Order };

struct TMiniature {
    QImage Image;     // the paper, one pixel per screen pixel
    double Scale = 0; // f: inches on the screen per inch of paper, four decimals
};

// The paper image for a preview box of the given inner size on a screen of `dpi` pixels per
// inch: the longer paper side fills 80 % of the box.
TMiniature PaintMiniature(const TPageInfo& info, QSize box, double dpi, THighlight highlight);

// Shows a miniature centred in itself, with a black shadow 3 pixels to the right and below.
class TMiniatureView : public QWidget {
public:
    explicit TMiniatureView(QWidget* parent = nullptr);
    void SetMiniature(TMiniature miniature);
    const TMiniature& Miniature() const { return m_miniature; }
    // Where the paper's top-left pixel sits in the widget.
    QPoint ImageOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TMiniature m_miniature;
};

} // namespace quill::page::ui
