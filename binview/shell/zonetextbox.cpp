#include "binview/shell/zonetextbox.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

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
    if (text == text_ && !pending_)
        return;
    // A text that goes on from the part held (an order added at the end of a long zone) leaves
    // the box as it is; it goes back to the top as a new text would.
    const bool samePart = !pending_ && isVisible() && (cut_ || held_ < text_.size()) && held_ < text.size() &&
                          QStringView(text).first(held_) == QStringView(text_).first(held_);
    text_ = text;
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
        text_.clear(); // not laid out yet: the next text replaces it whole
    } else if (held_ < text_.size()) {
        text_ = text_.left(held_);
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

// Enough characters to fill the box twice over even if every one were as narrow as a space.
qsizetype ZoneTextBox::firstPart() const
{
    const QFontMetrics metrics(font());
    const int narrowest = std::max(1, metrics.horizontalAdvance(u' '));
    const qsizetype perLine = std::max(1, viewport()->width() / narrowest);
    const qsizetype lines = std::max(1, viewport()->height() / std::max(1, metrics.lineSpacing())) + 1;
    return std::max<qsizetype>(4096, 2 * perLine * lines);
}

void ZoneTextBox::showText()
{
    held_ = std::min(text_.size(), firstPart());
    extending_ = true; // the range changes while the text is set
    setPlainText(held_ == text_.size() ? text_ : text_.left(held_));
    extending_ = false;
    holdEnough();
}

void ZoneTextBox::holdEnough()
{
    if (extending_ || pending_)
        return;
    extending_ = true;
    const QScrollBar *bar = verticalScrollBar();
    while (held_ < text_.size() && bar->maximum() - bar->value() < 2 * std::max(1, bar->pageStep())) {
        // Doubling keeps the cost of scrolling to the end in proportion to the text's length.
        const qsizetype more = std::min(text_.size() - held_, std::max(held_, firstPart()));
        const int before = bar->maximum();
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(text_.mid(held_, more));
        held_ += more;
        if (bar->maximum() == before)
            break; // laid out later: the range change calls again
    }
    extending_ = false;
}

QMimeData *ZoneTextBox::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    if (held_ == text_.size() || selection.selectionEnd() < document()->characterCount() - 1)
        return QPlainTextEdit::createMimeDataFromSelection();
    // The selection runs to the end of the part held: it goes on to the end of the text.
    auto *data = new QMimeData;
    data->setText(text_.mid(selection.selectionStart()));
    return data;
}

} // namespace binview
