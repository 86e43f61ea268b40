#pragma once
// The date box of the order windows: a date edit with the calendar popup that also takes the
// dates a clerk types with digits ("2026-12-14", "2026/12/14", "20261214"). A text that is not a
// date stays in the box, so that the window can name it instead of quietly keeping another date.

#include <QDateEdit>

namespace binview {

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    DateBox(const QDate &date, QWidget *parent);

    // Takes the text as typed into the date; false (the date unchanged) when it is not a date.
    bool commitText();
    // The text the box shows.
    QString shownText() const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
};

} // namespace binview
