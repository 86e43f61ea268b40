#pragma once
// Small helpers for the fixed window layouts of the tool bar's windows.

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QWidget>

namespace mivo {

// The handbook and tools windows: laid out for 150 pixels, but a window manager's title bar of
// that width (icon and three buttons) leaves room for two or three characters of the title, so
// both windows are a little wider and their tab controls fill the extra width.
inline constexpr int kSideWindowWidth = 180;
inline constexpr int kSideWindowHeight = 200;

// Controls placed "relative to the tab control" sit on a page that starts below the tab rows
// (pageTop pixels below the tab control's top).
inline QRect onPage(int x, int y, int w, int h, int pageTop = 22)
{
    constexpr int kPageLeft = 2;
    return {qMax(0, x - kPageLeft), qMax(0, y - pageTop), w, h};
}

// Creates a control with its object name and fixed geometry.
template <typename T, typename... Args>
T *place(QWidget *parent, const char16_t *name, const QRect &geometry, Args &&...args)
{
    auto *w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromUtf16(name));
    w->setGeometry(geometry);
    return w;
}

// The font made smaller, pixel by pixel down to 9, until the text fits into room pixels: the
// windows keep their fixed sizes, and a few captions are wider than their controls at the
// desktop's 12-pixel font.
inline QFont fittingFont(QFont font, const QString &text, int room)
{
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    font.setPixelSize(size);
    while (size > 9 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(--size);
    return font;
}

// A flat push button, as the tool bar's windows use them.
inline QPushButton *flatButton(QWidget *parent, const char16_t *name, const QRect &geometry, const QString &text)
{
    auto *b = place<QPushButton>(parent, name, geometry, text);
    b->setFlat(true);
    return b;
}

} // namespace mivo
