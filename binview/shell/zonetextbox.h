#pragma once
// A zone's order text box. The text is one long run-on paragraph, and laying it out costs time
// in proportion to its length; so the box holds only the part of the text that reaches past the
// bottom of what can be seen, and takes in more as the clerk scrolls towards its end. A box that
// is not on screen takes its new text when it is next shown. Copying a selection that reaches the
// end of the part held copies the rest of the text with it.

#include <QPlainTextEdit>

namespace binview {

class ZoneTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ZoneTextBox(QWidget *parent = nullptr);
    void setZoneText(const QString &text);
    // For a new text about to be set: lets go of all but the part held, so that a long old text
    // and its new one are not both in memory. The next call is setZoneText().
    void releaseText();
    QString zoneText() const { return text_; }
    // How many characters of the text the box holds now (the rest follows on scrolling).
    qsizetype heldLength() const { return held_; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void showText();
    // Takes in more of the text while the end of what is held is less than two pages below the
    // top line shown.
    void holdEnough();
    qsizetype firstPart() const;

    QString text_;
    qsizetype held_ = 0;
    bool pending_ = false;
    bool extending_ = false;
    bool cut_ = false; // text_ is only the part held of a longer text (see releaseText())
};

} // namespace binview
