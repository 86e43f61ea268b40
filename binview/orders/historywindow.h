#pragma once
// "操作记录": the history of the order store, newest first, filtered by date range, bin, order
// number and user, and exported to Excel or CSV.

#include "binview/map/orderhistory.h"
#include "binview/orders/orderexport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace platform {
class DateBox;
}

namespace binview {

class OrderHost;

class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    HistoryWindow(OrderHost &host, QWidget *parent);

    HistoryModel *model() const { return model_; }
    QTableView *view() const { return view_; }
    // The filter the controls describe.
    HistoryFilter filter() const;
    // Reads the history again with the controls' filter ("查询").
    void search();
    // Writes every entry of the filter to a file the clerk picks, showing the progress; the
    // clerk may cancel, and the file is then left as it was.
    void exportTo(ExportFormat format);
    // The rows of a workbook's sheet, its header included (Excel's limit; a test sets fewer).
    void setSheetRows(qint64 rows) { sheetRows_ = rows; }

private:
    QHBoxLayout *buildFilters();
    void showCount();
    QStringList knownUsers() const;
    ExportOutcome writeExport(ExportFormat format, const QString &path);

    OrderHost &host_;
    HistoryModel *model_ = nullptr;
    QTableView *view_ = nullptr;
    QCheckBox *byDate_ = nullptr;
    platform::DateBox *from_ = nullptr;
    platform::DateBox *to_ = nullptr;
    QLineEdit *bin_ = nullptr;
    QLineEdit *orderNo_ = nullptr;
    QComboBox *user_ = nullptr;
    QLabel *count_ = nullptr;
    qint64 sheetRows_ = kMaxSheetRows;
};

} // namespace binview
