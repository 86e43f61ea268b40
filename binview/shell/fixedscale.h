#pragma once
// Keeps widgets placed by fixed positions in proportion at any window size: the place, size and
// own font each widget has at the design size are remembered, and set again times one factor.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class QChart;

namespace binview {

class FixedScale {
public:
    // Which way the widgets under a root move when the window is wider than the scale needs:
    // a page's content stays centred, a strip's right half keeps to the right edge.
    enum class Extra { Centre, RightHalf };

    // Remembers the widgets under root that are placed by position (not by a layout) as they
    // are now, at scale 1; root is designWidth wide at scale 1. Charts take their fonts from the
    // desktop's: at scale 1 they are drawn at chartFonts times those.
    void capture(QWidget *root, int designWidth, Extra extra, double chartFonts = 1.0);
    // Places them at scale times their design geometry; extra is the width the window has
    // beyond designWidth times scale.
    void apply(double scale, int extra) const;
    // How much text is scaled at a scale of the places.
    static double textScale(double scale);
    // A font's size times scale (point or pixel size, whichever it has).
    static QFont scaled(const QFont &font, double scale);

private:
    struct Placed {
        QPointer<QWidget> widget;
        QRect geometry;
        bool ownFont = false;
        QFont font;
        double shift = 0; // the share of the extra width it moves by
    };
    // A chart draws its texts in fonts of its own.
    struct ChartFonts {
        QPointer<QChart> chart;
        QFont title;
        QFont legend;
        std::vector<std::pair<QFont, QFont>> axes; // labels, title
    };
    void take(QWidget *container, int designWidth, Extra extra, bool top, double chartFonts);
    void takeChart(QChart *chart, double factor);
    void applyCharts(double textScale) const;

    std::vector<Placed> placed_;
    std::vector<ChartFonts> charts_;
};

} // namespace binview
