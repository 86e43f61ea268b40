#pragma once
// The mark over the map while the order database server cannot be reached: it says since when
// the map has stood still. It keeps to the bottom right corner of the widget it is put on.

#include <QLabel>

namespace binview {

class OfflineMark : public QLabel {
    Q_OBJECT
public:
    explicit OfflineMark(QWidget *over);
    // Shows text (hides the mark when it is empty).
    void say(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};

} // namespace binview
