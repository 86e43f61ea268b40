#pragma once
// A zone's order text box. The text is one long run-on paragraph, and laying it out costs time
// in proportion to its length; so the box holds only the part of the text that reaches past the
// bottom of what can be seen, and takes in more as the clerk scrolls towards its end. A box that
// is not on screen takes its new text when it is next shown. Copying a selection that reaches the
// end of the part held copies the rest of the text with it.
//
// The text is given as its length and a way to make any part of it, so that a long text is never
// made whole: only the parts the box takes in are.
//
// Drawing the lines shown means shaping their glyphs again each time, which for a full box costs
// more than the rest of a zone switch: the box keeps a picture of what it last showed and shows
// that again while nothing it depends on (text, place, size, selection, focus, look) changed.

#include <QPixmap>
#include <QPlainTextEdit>

#include <functional>

namespace binview {

class ZoneTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    // The part [from, from + count) of the text.
    using Part = std::function<QString(qsizetype from, qsizetype count)>;

    explicit ZoneTextBox(QWidget *parent = nullptr);
    // A new text; the same text again changes nothing.
    void setZoneText(const QString &text);
    // A new text, made by part: the caller gives one only when the text changed.
    void setZoneSource(qsizetype length, Part part);
    // Lets go of all but the part held: the text is that part until the next one is set.
    void releaseText();
    QString zoneText() const { return part_ ? part_(0, length_) : QString(); }
    // How many characters of the text the box holds now (the rest follows on scrolling).
    qsizetype heldLength() const { return held_; }
    // How often the lines shown were drawn from the text (not from the picture kept).
    int textDrawings() const { return textDrawings_; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void showText();
    // Takes in more of the text while the end of what is held is less than a page below the lines
    // shown.
    void holdEnough();
    qsizetype firstPart() const;
    // What the picture of the lines shown depends on, besides the look (see changeEvent()).
    QList<qint64> pictureKey() const;
    void keepPicture();

    qsizetype length_ = 0;
    Part part_;
    QString plain_;        // the text, when given whole (setZoneText)
    bool hasPlain_ = true; // at first the empty text
    QString shown_;        // the part held: the first held_ characters
    qsizetype held_ = 0;
    bool pending_ = false;
    bool extending_ = false;
    bool cut_ = false; // the text is only the part held of a longer one (see releaseText())
    QPixmap picture_;
    QList<qint64> pictureKey_;
    bool drawing_ = false;       // the picture is being made
    bool pictureWanted_ = false; // a picture is to be made once the event loop is free
    int textDrawings_ = 0;
    qint64 textsSet_ = 0;
};

} // namespace binview
