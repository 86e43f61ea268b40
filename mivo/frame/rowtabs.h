#pragma once
// Tab captions in rows of fixed-width tabs, as the tool bar's small windows need them: a
// 148-pixel tab control cannot show three or four captions side by side at their natural widths
// (a plain tab bar would hide some behind scroll arrows). The tab control keeps its pages and its
// current index; its own tab bar is hidden and this bar stands above its pane.

#include <QWidget>

class QTabWidget;

namespace mivo {

class RowTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 20;

    // Lays out the tab control over `area` (its defined place): the rows of tabs on top, the pane
    // below. Returns the bar, owned by the tab control's parent.
    static RowTabBar *install(QTabWidget *tabs, const QRect &area, int perRow);
    // Where a tab control's pages start, from the top of its defined place.
    static int pageTop(int rows) { return rows * kRowHeight + 2; }

    QRect tabRect(int index) const;
    // The caption's font: the window's font, made smaller only when the caption would not fit.
    QFont captionFont(int index) const;
    // The room the caption has inside its tab.
    int captionRoom(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    RowTabBar(QTabWidget *tabs, int perRow, QWidget *parent);
    int rows() const;

    QTabWidget *tabs_;
    int perRow_;
};

} // namespace mivo
