#include "binview/users/windowparts.h"

#include <QLabel>
#include <QLinearGradient>
#include <QWidget>

namespace binview {

QLabel *addBanner(QWidget *window, const QString &caption)
{
    auto *banner = new QLabel(caption, window);
    banner->setGeometry(0, 0, 324, 64);
    banner->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    banner->setIndent(18);
    // White bold text on a blue gradient from the top left to the bottom right corner; set as
    // palette and font, since a style sheet would make the window build a style of its own
    // before it first shows.
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
    gradient.setColorAt(1, QColor(0x4f, 0x8f, 0xd6));
    QPalette palette = banner->palette();
    palette.setBrush(QPalette::Window, gradient);
    palette.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(palette);
    banner->setAutoFillBackground(true);
    QFont font = banner->font();
    font.setPixelSize(17);
    font.setBold(true);
    banner->setFont(font);
    return banner;
}

QLabel *addLabel(QWidget *window, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, window);
    label->setGeometry(geometry);
    return label;
}

} // namespace binview
