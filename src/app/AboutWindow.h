#pragma once
// The about window, which is also the splash shown while the program starts: a borderless
// 520 x 310 window with the program's picture. A click closes it unless the start-up timer runs.

#include <QDialog>
#include <QPixmap>
#include <functional>

class QTimer;

namespace quill::app {

class TAboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit TAboutWindow(QWidget* parent = nullptr);
    // Shows the window as the splash and, after `milliseconds`, hides it and calls `done`.
    void ShowSplash(int milliseconds, std::function<void()> done);
    bool SplashRunning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
    QTimer* m_timer;
};

} // namespace quill::app
