#pragma once
// The ruler of the design canvas: a strip 16 pixels thick along the top or left edge, reading in
// design units from the label frame's top-left corner, with a dotted marker that follows the
// mouse. Moving the marker repaints only the ruler.

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace quill::draw {

enum TRulerOrientation { orHoriz, orVert };

enum TRulerTickKind { tkBig, tkMiddle, tkSmall };

// One tick of a ruler: its pixel along the ruler, its size, and for a big tick its number.
struct TRulerTick {
    int Position;
    TRulerTickKind Kind;
    QString Number;
};

class TRuler : public QWidget {
    Q_OBJECT
public:
    TRuler(TRulerOrientation orientation, QWidget* parent = nullptr);

    TRulerOrientation Orientation() const { return m_orientation; }
    // Ruler reading at the first pixel, and pixels per design unit.
    void SetScale(double startValue, double pixelsPerUnit);
    double StartValue() const { return m_start; }
    double PixelsPerUnit() const { return m_pixelsPerUnit; }
    // Design units from one numbered tick to the next (1, or 10 for millimetres); the span
    // between them is cut in ten steps with a middle tick at the half.
    void SetMajorStep(double units);
    double MajorStep() const { return m_majorStep; }
    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    void SetRulerColor(const QColor& color);
    QColor RulerColor() const { return m_color; }
    // Tick lengths in percent of the thickness.
    void SetTickPercents(int big, int middle, int small);
    // Length along the ruler in pixels (the other side is always the thickness).
    void SetLength(int pixels);
    int Length() const;

    // The ticks of a ruler `length` pixels long reading `start` at its first pixel: every tenth of
    // `majorStep` units, big and numbered at whole major steps, middle at the half; none within
    // the first 16 pixels (under the other ruler).
    static std::vector<TRulerTick> Ticks(double start, double pixelsPerUnit, double majorStep, int length);

    // Draws the ruler (without marker) with its top-left corner at `at`.
    void Render(QPainter& painter, const QPoint& at) const;

    // Marker position along the ruler in ruler pixels; -1 for none.
    void SetMarker(int position);
    int Marker() const { return m_marker; }
    void ForgetMarker() { SetMarker(-1); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TRulerOrientation m_orientation;
    double m_start = 0;
    double m_pixelsPerUnit = 96;
    double m_majorStep = 1;
    QString m_caption;
    QColor m_color = Qt::white;
    int m_big = 35;
    int m_middle = 25;
    int m_small = 15;
    int m_marker = -1;
};

} // namespace quill::draw
