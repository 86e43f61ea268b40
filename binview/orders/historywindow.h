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

namespace historytext {
inline const QString kTitle = QStringLiteral("操作记录");
inline const QString kByDate = QStringLiteral("日期");
inline const QString kUntil = QStringLiteral("至");
inline const QString kFromCaption = QStringLiteral("起始日期");
inline const QString kToCaption = QStringLiteral("截止日期");
inline const QString kBin = QStringLiteral("库位");
inline const QString kOrderNo = QStringLiteral("订单号");
inline const QString kUser = QStringLiteral("用户");
inline const QString kSearch = QStringLiteral("查询");
inline const QString kShown = QStringLiteral("已显示%1条");
inline const QString kShownMore = QStringLiteral("已显示%1条，向下滚动显示更多");
inline const QString kReadFailed = QStringLiteral("操作记录无法读取：%1");
inline const QString kExported = QStringLiteral("导出成功！共%1条记录。\r\n%2");
inline const QString kSheets = QStringLiteral("\r\n一个工作表放不下全部记录，已依次分在%1个工作表中。");
inline const QString kExporting = QStringLiteral("正在导出操作记录……");
inline const QString kStoreUnreadable = QStringLiteral("无法打开订单数据");
} // namespace historytext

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
