#pragma once
// The texts of the order list's export and print commands and of the free-bin search.

#include <QString>

namespace binview::listtext {

// Menu items.
inline const QString kExportXlsx = QStringLiteral("导出Excel");
inline const QString kExportCsv = QStringLiteral("导出CSV");
inline const QString kPrintOrders = QStringLiteral("打印订单");
inline const QString kFindFreeBins = QStringLiteral("查找空库位");

// Export.
inline const QString kXlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
inline const QString kCsvFilter = QStringLiteral("CSV 文件 (*.csv)");
inline const QString kExportName = QStringLiteral("订单汇总");
inline const QString kExported = QStringLiteral("导出成功！共%1条订单。\r\n%2");
inline const QString kExportFailed = QStringLiteral("导出失败！文件没有写入。\r\n原因：%1");

// Print.
inline const QString kPrintTitle = QStringLiteral("订单汇总");
inline const QString kPrintDate = QStringLiteral("打印日期：%1");
inline const QString kPrintCount = QStringLiteral("共%1条订单");
inline const QString kPrintPage = QStringLiteral("第%1页 共%2页");
inline const QString kAllOrders = QStringLiteral("全部订单");
inline const QString kNothingToPrint = QStringLiteral("没有可打印的订单！");
inline const QString kPrintFailed = QStringLiteral("打印失败！无法开始打印。");

// What a query's result is called in the print header, in QueryKind order.
inline const QString kQueryNames[5] = {QStringLiteral("按订单查询"), QStringLiteral("按区域查询"),
                                       QStringLiteral("按型号查询"), QStringLiteral("按数量查询"),
                                       QStringLiteral("查询合库信息")};

// Free bins.
inline const QString kAskUnits = QStringLiteral("请输入需要的库位数（A、D区的双库位算两个）");
inline const QString kBadUnits = QStringLiteral("请正确输入库位数！");
inline const QString kNotEnough = QStringLiteral("空库位不足！需要%1库位，只有%2库位空闲。");
inline const QString kFreeSummary = QStringLiteral("需要%1库位，空闲%2库位。双击库位加入订单。");
inline const QString kFreeZone = QStringLiteral("%1区：%2个空库位，%3库位");
inline const QString kDoubleBin = QStringLiteral("%1（双库位）");

} // namespace binview::listtext
