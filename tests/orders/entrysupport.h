/*
 * Shared inline helpers for the order entry tests. trigger points the session at a bin and then
 * fires a bin menu item, so the command acts on that bin. fillOrderPage fills one page's order
 * number, model and quantity boxes. records copies the stored orders, in store order, into plain
 * Rec values that a test can check.
 */
#pragma once
// What the order entry tests share: the fake clock's day, the bin menu's commands, filling an
// order page, comparing a message and reading back the stored orders.

#include "binview/orders/ordercommands.h"
#include "binview/orders/orderentry.h"
#include "binview/shell/mainwindow.h"
#include "platform/dates.h"

#include "support/testenv.h"

#include <QLineEdit>
#include <QTest>

namespace entrytest {

using binview::Application;
using binview::OrderEntryWindow;
using binview::OrderRecord;
using platform::testing::MessageRecord;

inline const QDate kToday(2008, 6, 26); // the fake clock's day

// Midnight of the given day, in the platform's double date form, so it can be compared with stored
// dates.
inline double day(const QDate &d)
{
    return platform::dateFromDateTime(QDateTime(d, QTime(0, 0)));
}

inline void trigger(Application &app, const QString &bin, const char *item)
{
    // The bin is set before the action fires because the command reads the session's current bin.
    app.orderCommands()->session().currentBin = bin;
    QAction *a = testenv::findAction(app.mainWindow()->binMenu(), QString::fromUtf8(item));
    // If the menu item is missing, the test fails and returns here, before trigger is reached.
    QVERIFY2(a, item);
    a->trigger();
}

inline void fillOrderPage(OrderEntryWindow *w, const QString &suffix, const QString &no, const QString &model,
                          const QString &qty)
{
    // The suffix is appended to each box name, so it picks which page's boxes are filled.
    w->findChild<QLineEdit *>(QStringLiteral("编辑框输入订单号") + suffix)->setText(no);
    w->findChild<QLineEdit *>(QStringLiteral("编辑框输入型号") + suffix)->setText(model);
    w->findChild<QLineEdit *>(QStringLiteral("编辑框输入数量") + suffix)->setText(qty);
}

inline bool sameMessage(const MessageRecord &m, const QString &text, const QString &title)
{
    if (m.text == text && m.title == title)
        return true;
    // Logs what was actually shown, so a failed check names the real text and title.
    qWarning("message %s / %s", qPrintable(m.text), qPrintable(m.title));
    return false;
}

// The fields of an OrderRecord that the tests check, without its id, in the order records() fills
// them.
struct Rec {
    QString no, bin, model;
    int qty;
    double in, ship;
    QString remarks;
};

inline QList<Rec> records(Application &app)
{
    QList<Rec> out;
    for (const OrderRecord &r : app.store().rows())
        out.append({r.orderNo, r.bin, r.model, r.quantity, r.dateIn, r.shipDate, r.remarks});
    return out;
}

} // namespace entrytest
