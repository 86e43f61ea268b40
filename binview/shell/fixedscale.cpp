#include "binview/shell/fixedscale.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QLegend>
#include <QRadioButton>

#include <cmath>

namespace binview {

namespace {

// Widgets that only hold others by position; the children of anything else (a list's scroll
// bars, a date box's field) are that widget's own business.
bool plainContainer(const QWidget *w)
{
    const QMetaObject *meta = w->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
           meta == &QGroupBox::staticMetaObject;
}

int scaledInt(int v, double scale)
{
    return static_cast<int>(std::lround(v * scale));
}

} // namespace

void FixedScale::capture(QWidget *root, int designWidth, Extra extra, double chartFonts)
{
    take(root, designWidth, extra, true, chartFonts);
}

void FixedScale::take(QWidget *container, int designWidth, Extra extra, bool top, double chartFonts)
{
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        // A layout places its own widgets.
        if (container->layout() && container->layout()->indexOf(w) >= 0)
            continue;
        Placed p;
        p.widget = w;
        p.geometry = w->geometry();
        p.ownFont = w->testAttribute(Qt::WA_SetFont);
        p.font = w->font();
        // What is inside another widget moves with it.
        if (top)
            p.shift = extra == Extra::Centre ? 0.5 : (p.geometry.center().x() > designWidth / 2 ? 1.0 : 0.0);
        placed_.push_back(p);
        if (plainContainer(w))
            take(w, designWidth, extra, false, chartFonts);
        else if (auto *view = qobject_cast<QChartView *>(w); view && view->chart())
            takeChart(view->chart(), chartFonts);
    }
}

void FixedScale::takeChart(QChart *chart, double factor)
{
    ChartFonts fonts{chart, scaled(chart->titleFont(), factor), scaled(chart->legend()->font(), factor), {}};
    for (const QAbstractAxis *axis : chart->axes())
        fonts.axes.emplace_back(scaled(axis->labelsFont(), factor), scaled(axis->titleFont(), factor));
    charts_.push_back(std::move(fonts));
}

void FixedScale::applyCharts(double textScale) const
{
    for (const ChartFonts &fonts : charts_) {
        if (!fonts.chart)
            continue;
        fonts.chart->setTitleFont(scaled(fonts.title, textScale));
        fonts.chart->legend()->setFont(scaled(fonts.legend, textScale));
        const QList<QAbstractAxis *> axes = fonts.chart->axes();
        for (qsizetype i = 0; i < axes.size() && i < qsizetype(fonts.axes.size()); ++i) {
            axes[i]->setLabelsFont(scaled(fonts.axes[size_t(i)].first, textScale));
            axes[i]->setTitleFont(scaled(fonts.axes[size_t(i)].second, textScale));
        }
    }
}

void FixedScale::apply(double scale, int extra) const
{
    applyCharts(textScale(scale));
    for (const Placed &p : placed_) {
        if (!p.widget)
            continue;
        // Edges are scaled, not sizes, so that tiles side by side stay side by side.
        const int left = scaledInt(p.geometry.left(), scale);
        const int top = scaledInt(p.geometry.top(), scale);
        const int right = scaledInt(p.geometry.left() + p.geometry.width(), scale);
        const int bottom = scaledInt(p.geometry.top() + p.geometry.height(), scale);
        QRect r = QRect(left, top, right - left, bottom - top).translated(scaledInt(extra, p.shift), 0);
        // A check box's mark is drawn at a fixed size: below the design size it would be cut.
        if (scale < 1 && (qobject_cast<QCheckBox *>(p.widget) || qobject_cast<QRadioButton *>(p.widget))) {
            const int h = std::max(r.height(), p.widget->sizeHint().height());
            r = QRect(r.left(), r.center().y() - h / 2, r.width(), h);
        }
        p.widget->setGeometry(r);
        if (p.ownFont)
            p.widget->setFont(scaled(p.font, textScale(scale)));
    }
}

double FixedScale::textScale(double scale)
{
    // Below the design size the padding around texts (frames, margins, marks) shrinks less than
    // the places do: the text gives up a little more.
    return scale < 1 ? scale * (0.6 + 0.4 * scale) : scale;
}

QFont FixedScale::scaled(const QFont &font, double scale)
{
    QFont f = font;
    if (font.pointSizeF() > 0)
        f.setPointSizeF(font.pointSizeF() * scale);
    else if (font.pixelSize() > 0)
        f.setPixelSize(std::max(1, scaledInt(font.pixelSize(), scale)));
    return f;
}

} // namespace binview
