#pragma once
// The balloon tip: a small pop-up that shows beside the pointer and goes by itself.

#include <QLabel>
#include <QTimer>

namespace binview {

class BalloonTip : public QLabel {
public:
    explicit BalloonTip(QWidget *page);
    // Shows text beside globalPos for a few seconds; an empty text hides the balloon.
    void showAt(const QPoint &globalPos, const QString &text);

protected:
    void mousePressEvent(QMouseEvent *) override { hide(); }

private:
    QTimer timer_;
};

} // namespace binview
