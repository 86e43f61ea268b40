#pragma once
// The program's date box: a date edit with the calendar popup that also takes the dates a clerk
// types with digits ("2026-12-14", "2026/12/14", "20261214"). A text that is not a date stays in
// the box, so that the window can name it instead of quietly keeping another date; every window
// names it with the same message.

#include <QDateEdit>

namespace platform {

class Dialogs;

// "<caption>“<text>”不是有效的日期！…": the message for a text that is not a date.
inline const QString kBadDateText = QStringLiteral("%1“%2”不是有效的日期！\r\n请输入如 2026-12-14 的日期。");
inline const QString kBadDateTitle = QStringLiteral("警告");

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    // The box shows its date in the display format ("2026年12月14日" unless given).
    DateBox(const QDate &date, QWidget *parent, const QString &displayFormat = {});

    // Takes the text as typed into the date; false (the date unchanged) when it is not a date.
    bool commitText();
    // As commitText, and when the text is not a date says so, naming the box by its caption,
    // and puts the cursor in the box.
    bool commitOrSay(Dialogs &dialogs, const QString &caption);
    // For a box without a button that takes its date: when the clerk leaves it or presses Enter
    // on a text that is not a date, the box shows its date again and says so.
    void sayWhenNotADate(Dialogs &dialogs, const QString &caption);
    // The text the box shows.
    QString shownText() const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
};

} // namespace platform
