#pragma once
// The controls the maintenance commands work on: the main window's pages they are built on,
// and the controls they build there.

#include "binview/maintenance/maintenancehost.h"

#include <QDateTime>
#include <QObject>
#include <QTransform>

#include <array>

#include <functional>

class QCheckBox;
class QChartView;
class QGroupBox;
class QLabel;
class QLineSeries;
class QPlainTextEdit;
class QPushButton;
class QScatterSeries;
class QTabWidget;
class QValueAxis;

namespace binview {

class IntegerBox;

// What the main window gives the maintenance commands.
struct MaintenanceControls {
    QWidget *window = nullptr;        // parent of the messages; hidden by the initialisation
    QTabWidget *tabs = nullptr;       // the overview (0), short-term (8) and settings (9) pages
    QGroupBox *todayGroup = nullptr;  // "今日信息", moved into the short-term page's box
    QLabel *todayLabel = nullptr;     // its label
    std::function<QDateTime()> today; // the today date box's value
    // Where the pages' places, drawn for the window's default size, are now: the window scales
    // its pages with its size. None: as drawn.
    std::function<QTransform()> pageScale;
};

class MaintenancePanel : public QObject {
    Q_OBJECT
public:
    // Builds the print button on the overview page, the forecast chart on the short-term page
    // and the settings page, and connects them.
    MaintenancePanel(MaintenanceHost &host, MaintenanceControls controls, QObject *parent);

    MaintenanceControls controls;

    // Forecast page: the bins expected in and out on the next three days, as last entered, and
    // the boxes they are entered in.
    std::array<int, 3> forecastIn{};
    std::array<int, 3> forecastOut{};
    std::array<IntegerBox *, 3> inBoxes{};
    std::array<IntegerBox *, 3> outBoxes{};
    QChartView *chartView = nullptr;
    QLineSeries *curve = nullptr;          // the exact usage rates
    QScatterSeries *curveLabels = nullptr; // the same points rounded, carrying the labels
    QValueAxis *axisY = nullptr;
    QPushButton *enterButton = nullptr;
    QPushButton *clearButton = nullptr;

    // Settings page
    QCheckBox *autostartBox = nullptr;
    QCheckBox *reminderBox = nullptr;
    QPlainTextEdit *reminderText = nullptr;
    QPushButton *settingsButton = nullptr;

    // Overview page
    QPushButton *printButton = nullptr;
};

// The main window, or null while none is open.
QWidget *maintenanceWindow(MaintenanceHost &host);

// The builders the panel runs, one per page.
void buildForecastPage(MaintenanceHost &host, MaintenancePanel &panel);
void buildSettingsPage(MaintenanceHost &host, MaintenancePanel &panel);
void buildPrintButton(MaintenanceHost &host, MaintenancePanel &panel);

} // namespace binview
