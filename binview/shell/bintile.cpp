#include "binview/shell/bintile.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace binview {

BinTile::BinTile(const QString &code, bool interactive, QWidget *parent)
    : QWidget(parent), tag_(code), interactive_(interactive)
{
    setProperty("tag", code);
    // The tile draws its colour itself (every pixel of it): a map holds two thousand tiles, and
    // setting a palette per tile and refresh cost milliseconds that a stored colour does not.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!interactive)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    colour_ = packColour(0xC0, 0xC0, 0xC0); // neutral grey until the first refresh paints it
}

void BinTile::setColour(PackedColour colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
    captionColour(false);
}

void BinTile::setCaption(QLabel *caption)
{
    caption_ = caption;
    captionColour(true);
}

void BinTile::captionColour(bool always)
{
    // Keep the bin code readable on every background.
    const int luminance = (redOf(colour_) * 299 + greenOf(colour_) * 587 + blueOf(colour_) * 114) / 1000;
    const bool blackText = luminance > 140;
    if (!caption_ || (blackText == captionBlack_ && !always))
        return;
    captionBlack_ = blackText;
    QPalette cp = caption_->palette();
    cp.setColor(QPalette::WindowText, blackText ? Qt::black : Qt::white);
    caption_->setPalette(cp);
}

void BinTile::mousePressEvent(QMouseEvent *event)
{
    if (interactive_ && event->button() == Qt::RightButton) {
        event->accept();
        Q_EMIT rightClicked(tag_);
        return;
    }
    QWidget::mousePressEvent(event);
}

void BinTile::setOutlined(bool outlined)
{
    if (outlined_ == outlined)
        return;
    outlined_ = outlined;
    update();
}

void BinTile::paintEvent(QPaintEvent *)
{
    // A thin grey outline inside the tile keeps neighbouring bins of one colour apart; the rest
    // of the tile is the colour word's colour, exactly.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(redOf(colour_), greenOf(colour_), blueOf(colour_)));
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!outlined_)
        return;
    // Yellow stands apart from every tile colour; the dark inner line keeps it visible on light ones.
    painter.setPen(QPen(QColor(255, 215, 0), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.drawRect(QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5));
}

} // namespace binview
