/*
 * Builds the about window from the splash picture and centres it on the primary screen's available
 * area. ShowSplash shows it on top and paints it at once; when the single-shot timer fires, the
 * window is hidden, loses its on-top flag and calls the callback. A click closes the dialog only
 * while that timer is idle, so the splash cannot be dismissed before its time is up.
 */
#include "app/AboutWindow.h"

#include "app/Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace quill::app {

TAboutWindow::TAboutWindow(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_picture(SplashPicture()),
      m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("TFM_About"));
    setWindowTitle(QStringLiteral("About Quillmark Enterprise 6"));
    setAccessibleName(QStringLiteral("About Quillmark Enterprise 6"));
    setAccessibleDescription(QStringLiteral("Quillmark Enterprise 6, barcode label designer"));
    setFixedSize(520, 310);
    m_timer->setSingleShot(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutWindow::ShowSplash(int milliseconds, std::function<void()> done) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    raise();
    repaint(); // painted at once, before the message loop runs
    connect(m_timer, &QTimer::timeout, this, [this, done = std::move(done)] {
        // The connection is dropped first so that a later ShowSplash call does not run this lambda
        // again with an old callback; each call connects afresh.
        disconnect(m_timer, nullptr, this, nullptr);
        hide();
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (done) done();
    });
    m_timer->start(milliseconds);
}

bool TAboutWindow::SplashRunning() const {
    return m_timer->isActive();
}

void TAboutWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void TAboutWindow::mousePressEvent(QMouseEvent*) {
    if (!SplashRunning()) accept();
}

} // namespace quill::app
