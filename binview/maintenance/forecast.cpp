#include "binview/maintenance/forecast.h"

#include "binview/maintenance/maintenance.h"
#include "binview/maintenance/maintenancepanel.h"
#include "binview/map/bins.h"
#include "binview/map/orderstore.h"
#include "platform/seams.h"
#include "platform/text.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScatterSeries>
#include <QTabWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace binview {

namespace {

const QString kPageBoxName = QStringLiteral("分组框短期预警");
const QString kInputGroup = QStringLiteral("输入三天内出入库情况");
const QString kInCaption = QStringLiteral("未来三天入库情况\r\n输入单位：台  数");
const QString kOutCaption = QStringLiteral("未来三天出库情况\r\n输入单位：台  数");
const QString kEnterText = QStringLiteral("输入预警信息");
const QString kClearText = QStringLiteral("清空图表");
const QString kIncomplete = QStringLiteral("请将信息输入完整!");
const QString kIncompleteTitle = QStringLiteral("警告!");
const QString kChartTitle = QStringLiteral("未来三天库位使用率预测");
const QString kAxisTitle = QStringLiteral("使用率（%）");
const QStringList kDayLabels = {QStringLiteral("今日"), QStringLiteral("T+1"), QStringLiteral("T+2"),
                                QStringLiteral("T+3")};
const std::array<const char *, 3> kInNames = {"编辑框加一", "编辑框加二", "编辑框加三"};
const std::array<const char *, 3> kOutNames = {"编辑框减一", "编辑框减二", "编辑框减三"};

double usagePercent(long long units)
{
    return static_cast<double>(units) / kCapacity * 100;
}

// The axis always shows 0 to 100 % and widens to take in points beyond that range.
void fitAxis(QValueAxis *axis, const QList<QPointF> &points)
{
    double low = 0;
    double high = 100;
    for (const QPointF &p : points) {
        low = std::min(low, std::floor(p.y() / 10) * 10);
        high = std::max(high, std::ceil(p.y() / 10) * 10);
    }
    axis->setRange(low, high);
}

// A usage rate as the curve's labels show it: one decimal.
double labelValue(double percent)
{
    return std::round(percent * 10) / 10;
}

// The curve at its exact values; its labels, one decimal each, come from a series of their own
// without marks, as a chart's point labels print the value in full.
void showCurve(MaintenancePanel &panel, const QList<QPointF> &points, const QList<QPointF> &labelled)
{
    panel.curve->replace(points);
    panel.curveLabels->replace(labelled);
    fitAxis(panel.axisY, points);
}

} // namespace

int piecesToBins(int pieces)
{
    int bins = pieces / kPiecesPerBin;
    if (pieces % kPiecesPerBin != 0 && pieces < 0)
        --bins;
    return bins;
}

std::array<double, 4> forecastPoints(int used, const std::array<int, 3> &in, const std::array<int, 3> &out)
{
    // Wide sums: a few boxes near the 32-bit limit must not wrap.
    std::array<double, 4> points{};
    long long units = used;
    points[0] = usagePercent(units);
    for (size_t day = 0; day < 3; ++day) {
        units += static_cast<long long>(in[day]) - out[day];
        points[day + 1] = usagePercent(units);
    }
    return points;
}

IntegerBox::IntegerBox(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), this));
    setAlignment(Qt::AlignCenter);
}

QString IntegerBox::normalised(const QString &text)
{
    // 0 is a value like any other (no goods that day); only a box without digits is empty.
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    return QString::number(platform::textToInt(text));
}

void IntegerBox::normalise()
{
    setText(normalised(text()));
}

void IntegerBox::focusOutEvent(QFocusEvent *event)
{
    normalise();
    QLineEdit::focusOutEvent(event);
}

void enterForecast(MaintenanceHost &host)
{
    MaintenancePanel *panel = host.maintenancePanel();
    if (!panel)
        return;
    for (size_t i = 0; i < 3; ++i) {
        if (panel->inBoxes[i]->text().isEmpty() || panel->outBoxes[i]->text().isEmpty()) {
            host.seams().dialogs->note(panel->controls.window, kIncomplete, kIncompleteTitle);
            return;
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        panel->forecastIn[i] = piecesToBins(platform::textToInt(panel->inBoxes[i]->text()));
        panel->forecastOut[i] = piecesToBins(platform::textToInt(panel->outBoxes[i]->text()));
    }
    // The boxes keep what was entered, so the curve can be read against it.
    drawForecastCurve(host);
}

void drawForecastCurve(MaintenanceHost &host)
{
    MaintenancePanel *panel = host.maintenancePanel();
    if (!panel)
        return;
    const std::array<double, 4> values = forecastPoints(host.usedUnits(), panel->forecastIn, panel->forecastOut);
    QList<QPointF> points;
    QList<QPointF> labelled;
    for (int i = 0; i < 4; ++i) {
        const double value = values[static_cast<size_t>(i)];
        points.append(QPointF(i, value));
        labelled.append(QPointF(i, labelValue(value)));
    }
    showCurve(*panel, points, labelled);
}

void clearForecastChart(MaintenanceHost &host)
{
    MaintenancePanel *panel = host.maintenancePanel();
    if (!panel)
        return;
    const QList<QPointF> zeros = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    showCurve(*panel, zeros, zeros);
}

QList<QPointF> forecastCurve(MaintenanceHost &host)
{
    MaintenancePanel *panel = host.maintenancePanel();
    return panel ? panel->curve->points() : QList<QPointF>{};
}

namespace {

// The forecast's line with its labels over the days, on a fixed scale of 0 to 100 percent.
QChart *forecastChart(MaintenancePanel &panel)
{
    auto *chart = new QChart;
    chart->setTitle(kChartTitle);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    panel.curve = new QLineSeries(chart);
    panel.curve->setPointsVisible(true);
    QPen pen(QColor(200, 40, 40));
    pen.setWidth(2);
    panel.curve->setPen(pen);
    chart->addSeries(panel.curve);
    panel.curveLabels = new QScatterSeries(chart);
    panel.curveLabels->setObjectName(QStringLiteral("曲线标注"));
    panel.curveLabels->setMarkerSize(12); // unseen; keeps the labels clear of the line
    panel.curveLabels->setColor(Qt::transparent);
    panel.curveLabels->setBorderColor(Qt::transparent);
    panel.curveLabels->setPointLabelsVisible(true);
    panel.curveLabels->setPointLabelsFormat(QStringLiteral("@yPoint%"));
    panel.curveLabels->setPointLabelsClipping(false);
    chart->addSeries(panel.curveLabels);
    auto *axisX = new QBarCategoryAxis(chart);
    axisX->append(kDayLabels);
    chart->addAxis(axisX, Qt::AlignBottom);
    panel.curve->attachAxis(axisX);
    panel.curveLabels->attachAxis(axisX);
    panel.axisY = new QValueAxis(chart);
    panel.axisY->setTitleText(kAxisTitle);
    panel.axisY->setLabelFormat(QStringLiteral("%d"));
    panel.axisY->setTickCount(6);
    panel.axisY->setRange(0, 100);
    chart->addAxis(panel.axisY, Qt::AlignLeft);
    panel.curve->attachAxis(panel.axisY);
    panel.curveLabels->attachAxis(panel.axisY);
    return chart;
}

// The boxes for three days' goods in and out, with their day beside each, and the two buttons.
void addForecastInputs(MaintenanceHost &host, MaintenancePanel &panel, QGroupBox *pageBox)
{
    auto *inputs = new QGroupBox(kInputGroup, pageBox);
    inputs->setObjectName(QStringLiteral("分组框输入三天内出入库情况"));
    inputs->setGeometry(544, 149, 216, 352);
    // Each block of boxes has its direction beside it and each box its day: the captions make
    // room for the day labels.
    QFont small = inputs->font();
    small.setPixelSize(10);
    auto *inCaption = new QLabel(kInCaption, inputs);
    inCaption->setGeometry(16, 64, 82, 28);
    inCaption->setFont(small);
    auto *outCaption = new QLabel(kOutCaption, inputs);
    outCaption->setGeometry(16, 172, 82, 28);
    outCaption->setFont(small);
    for (size_t i = 0; i < 3; ++i) {
        const int row = static_cast<int>(i) * 32;
        const QString day = kDayLabels[static_cast<int>(i) + 1];
        for (const auto &[direction, y] :
             {std::pair{QStringLiteral("入"), 28 + row}, std::pair{QStringLiteral("出"), 136 + row}}) {
            auto *label = new QLabel(day, inputs);
            label->setObjectName(QStringLiteral("标签") + day + direction);
            label->setToolTip(day + (direction == QStringLiteral("入") ? QStringLiteral(" 入库（台）")
                                                                       : QStringLiteral(" 出库（台）")));
            label->setGeometry(100, y, 28, 24);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        panel.inBoxes[i] = new IntegerBox(inputs);
        panel.inBoxes[i]->setObjectName(QString::fromUtf8(kInNames[i]));
        panel.inBoxes[i]->setGeometry(132, 28 + row, 64, 24);
        panel.outBoxes[i] = new IntegerBox(inputs);
        panel.outBoxes[i]->setObjectName(QString::fromUtf8(kOutNames[i]));
        panel.outBoxes[i]->setGeometry(132, 136 + row, 64, 24);
    }
    panel.enterButton = new QPushButton(kEnterText, inputs);
    panel.enterButton->setObjectName(QStringLiteral("按钮确定曲线"));
    panel.enterButton->setGeometry(48, 259, 120, 32);
    panel.clearButton = new QPushButton(kClearText, inputs);
    panel.clearButton->setObjectName(QStringLiteral("按钮清空"));
    panel.clearButton->setGeometry(48, 296, 120, 32);
    QObject::connect(panel.enterButton, &QPushButton::clicked, &panel, [&host] { enterForecast(host); });
    QObject::connect(panel.clearButton, &QPushButton::clicked, &panel, [&host] { clearForecastChart(host); });
}

} // namespace

void buildForecastPage(MaintenanceHost &host, MaintenancePanel &panel)
{
    QWidget *page = panel.controls.tabs->widget(static_cast<int>(Page::ShortTerm));
    auto *pageBox = new QGroupBox(page);
    pageBox->setObjectName(kPageBoxName);
    pageBox->setGeometry(0, 0, 768, 513);

    // The today group and its label come with the window; they move into the page's box.
    if (QGroupBox *today = panel.controls.todayGroup) {
        today->setParent(pageBox);
        today->setGeometry(8, 22, 750, 103);
        if (QLabel *label = panel.controls.todayLabel)
            label->setGeometry(32, 23, 360, 64);
        today->show();
    }

    // Sized before it takes the chart, as the overview's pie chart.
    panel.chartView = new QChartView(pageBox);
    panel.chartView->setObjectName(QStringLiteral("曲线图"));
    panel.chartView->setRenderHint(QPainter::Antialiasing);
    panel.chartView->setGeometry(10, 155, 512, 344);
    panel.chartView->setChart(forecastChart(panel));

    addForecastInputs(host, panel, pageBox);
}

} // namespace binview
