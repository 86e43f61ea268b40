#include "binview/shell/zonetextbox.h"

#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace binview {

ZoneTextBox::ZoneTextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { holdEnough(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { holdEnough(); });
}

void ZoneTextBox::setZoneText(const QString &text)
{
    if (hasPlain_ && text == plain_ && !pending_)
        return;
    setZoneSource(text.size(), [text](qsizetype from, qsizetype count) { return text.mid(from, count); });
    plain_ = text;
    hasPlain_ = true;
}

void ZoneTextBox::setZoneSource(qsizetype length, Part part)
{
    // A text that goes on from the part held (an order added at the end of a long zone) leaves
    // the box as it is; it goes back to the top as a new text would.
    const bool samePart =
        !pending_ && isVisible() && (cut_ || held_ < length_) && held_ < length && part(0, held_) == shown_;
    length_ = length;
    part_ = std::move(part);
    plain_.clear();
    hasPlain_ = false;
    cut_ = false;
    pending_ = !isVisible();
    if (samePart) {
        if (textCursor().position() != 0 || textCursor().hasSelection())
            setTextCursor(QTextCursor(document())); // placing the cursor lays out its line
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        return;
    }
    if (!pending_)
        showText();
}

void ZoneTextBox::releaseText()
{
    if (pending_) {
        // Not laid out yet: the next text replaces it whole.
        length_ = 0;
        part_ = {};
        plain_.clear();
        hasPlain_ = true;
    } else if (held_ < length_) {
        const QString held = shown_;
        length_ = held.size();
        part_ = [held](qsizetype from, qsizetype count) { return held.mid(from, count); };
        plain_ = held;
        hasPlain_ = true;
        cut_ = true;
    }
}

void ZoneTextBox::showEvent(QShowEvent *event)
{
    if (pending_) {
        pending_ = false;
        showText();
    }
    QPlainTextEdit::showEvent(event);
}

void ZoneTextBox::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    holdEnough(); // a taller box shows more lines
}

// Enough characters to fill the box even if every one were as narrow as a space: the lines shown
// and a page below them at the usual widths, in one layout. (Each part taken in
// lays out the whole paragraph again, and each line laid out costs time at every new text.)
qsizetype ZoneTextBox::firstPart() const
{
    const QFontMetrics metrics(font());
    const int narrowest = std::max(1, metrics.horizontalAdvance(u' '));
    const qsizetype perLine = std::max(1, viewport()->width() / narrowest);
    const qsizetype lines = std::max(1, viewport()->height() / std::max(1, metrics.lineSpacing())) + 1;
    return std::max<qsizetype>(512, perLine * lines);
}

void ZoneTextBox::showText()
{
    shown_ = part_ ? part_(0, std::min(length_, firstPart())) : QString();
    held_ = shown_.size();
    extending_ = true; // the range changes while the text is set
    ++textsSet_;       // a new text may leave the document's revision as it was
    setPlainText(shown_);
    extending_ = false;
    holdEnough();
}

void ZoneTextBox::holdEnough()
{
    if (extending_ || pending_)
        return;
    extending_ = true;
    const QScrollBar *bar = verticalScrollBar();
    while (held_ < length_ && bar->maximum() - bar->value() < std::max(1, bar->pageStep())) {
        // Doubling keeps the cost of scrolling to the end in proportion to the text's length.
        const QString more = part_(held_, std::min(length_ - held_, std::max(held_, firstPart())));
        if (more.isEmpty())
            break;
        const int before = bar->maximum();
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(more);
        shown_ += more;
        held_ += more.size();
        if (bar->maximum() == before)
            break; // laid out later: the range change calls again
    }
    extending_ = false;
}

QList<qint64> ZoneTextBox::pictureKey() const
{
    const QTextCursor cursor = textCursor();
    return {document()->revision(), textsSet_, verticalScrollBar()->value(), horizontalScrollBar()->value(),
            viewport()->width(), viewport()->height(), qRound64(viewport()->devicePixelRatioF() * 100), cursor.anchor(),
            cursor.position(),
            // Focus shows only in a selection's colour; the window's activation only where
            // the look differs for an inactive window.
            cursor.hasSelection() && hasFocus() ? 1 : 0,
            isActiveWindow() || palette().isEqual(QPalette::Active, QPalette::Inactive) ? 1 : 0, isEnabled() ? 1 : 0};
}

void ZoneTextBox::paintEvent(QPaintEvent *event)
{
    if (!drawing_ && !picture_.isNull() && pictureKey() == pictureKey_) {
        QPainter painter(viewport());
        const qreal ratio = picture_.devicePixelRatio();
        const QRect area = event->rect();
        painter.drawPixmap(area, picture_,
                           QRect(qRound(area.x() * ratio), qRound(area.y() * ratio), qRound(area.width() * ratio),
                                 qRound(area.height() * ratio)));
        return;
    }
    ++textDrawings_;
    QPlainTextEdit::paintEvent(event);
    if (drawing_ || pictureWanted_)
        return;
    // The picture is made after this painting (not within it), once, of the box as it is then.
    pictureWanted_ = true;
    QTimer::singleShot(0, this, [this] { keepPicture(); });
}

void ZoneTextBox::keepPicture()
{
    pictureWanted_ = false;
    if (!isVisible() || viewport()->size().isEmpty())
        return;
    drawing_ = true;
    picture_ = viewport()->grab();
    drawing_ = false;
    pictureKey_ = pictureKey();
}

void ZoneTextBox::changeEvent(QEvent *event)
{
    // A new font, palette or style draws differently from the same text.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        picture_ = QPixmap();
    QPlainTextEdit::changeEvent(event);
}

QMimeData *ZoneTextBox::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    if (held_ >= length_ || selection.selectionEnd() < document()->characterCount() - 1)
        return QPlainTextEdit::createMimeDataFromSelection();
    // The selection runs to the end of the part held: it goes on to the end of the text.
    auto *data = new QMimeData;
    data->setText(part_(selection.selectionStart(), length_ - selection.selectionStart()));
    return data;
}

} // namespace binview
