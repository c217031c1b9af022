#pragma once
// The program's own pictures, painted rather than loaded: the banner buttons in their three looks,
// the tool button glyphs, the splash and the window icon.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quill::app {

enum class TButtonLook { Normal, Hover, Pressed };

// A banner button picture of `size` for the command `glyph` ("new", "open", "save", "page",
// "data", "options", "preview", "print", "help") with its caption under the glyph.
QPixmap BannerPicture(const QString& glyph, const QString& caption, TButtonLook look, const QSize& size);
// Glyph of a left tool bar button (a creation tool code, 0 the pointer).
QIcon ToolIcon(int code);
// Small glyphs of the command bar ("copy", "cut", "paste", "properties", "zoomin", "zoomout", "actual").
QIcon CommandIcon(const QString& glyph);
// The splash and about picture, 520 x 310.
QPixmap SplashPicture();
// The window icon.
QIcon ProgramIcon();

} // namespace quill::app
