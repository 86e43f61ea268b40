// binview serves the web board itself when its settings ask for one; a board that cannot listen
// is told in the status line and the program goes on.

#include "binview/shell/mainwindow.h"
#include "binview/shell/webboard.h"
#include "binview/web/boardaddress.h"
#include "binview/web/boardserver.h"
#include "platform/ini.h"

#include "shell/mainwindowsupport.h"
#include "support/testenv.h"

#include <QLabel>
#include <QTcpServer>
#include <QTest>

using namespace binview;
using namespace mainwindowtest;

namespace {

void askForBoard(testenv::BinviewFixture &f, const QString &address)
{
    QVERIFY(platform::writeProfileString(f.run.path(QStringLiteral("set.ini")), kBoardSection, QStringLiteral("地址"),
                                         address));
}

QString statusLine(Application &app)
{
    auto *line = app.mainWindow()->findChild<QLabel *>(QStringLiteral("状态提示"));
    return line ? line->text() : QString();
}

} // namespace

class TestWebBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servedWhenAsked()
    {
        testenv::BinviewFixture f;
        askForBoard(f, QStringLiteral("127.0.0.1:0"));
        Application &app = f.start();
        BoardServer *board = app.findChild<BoardServer *>();
        // "Port 0" is no valid address: the clerk is told, nothing listens.
        QVERIFY(!board);
        QVERIFY2(statusLine(app).contains(QStringLiteral("看板地址")), qPrintable(statusLine(app)));

        testenv::BinviewFixture g;
        QTcpServer probe; // a free port, given back at once
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        askForBoard(g, QStringLiteral("127.0.0.1:%1").arg(port));
        Application &served = g.start();
        board = served.findChild<BoardServer *>();
        QVERIFY(board);
        QCOMPARE(board->port(), port);
        QCOMPARE(startWebBoard(served, served), board); // once
        testenv::addOrder(served.store(), QStringLiteral("S1"), QStringLiteral("B8"), QStringLiteral("M"), 1,
                          day(kToday), day(kToday) + 1);
        const QByteArray red = "\"code\":\"B8\",\"colour\":\"rgb(255, 0, 0)\"";
        QTRY_VERIFY(board->boardData().contains(red));
    }

    // Another program holds the port: the window opens all the same and says why.
    void portTaken()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        testenv::BinviewFixture f;
        askForBoard(f, QStringLiteral("127.0.0.1:%1").arg(taken.serverPort()));
        Application &app = f.start();
        QVERIFY(app.mainWindow()->isVisible());
        QVERIFY(!app.findChild<BoardServer *>());
        QVERIFY2(statusLine(app).contains(QString::number(taken.serverPort())), qPrintable(statusLine(app)));
    }

    // Without the section nothing listens and nothing is said.
    void offByDefault()
    {
        testenv::BinviewFixture f;
        Application &app = f.start();
        QVERIFY(!app.findChild<BoardServer *>());
        QVERIFY(!statusLine(app).contains(QStringLiteral("看板")));
    }
};

QTEST_MAIN(TestWebBoard)
#include "test_webboard.moc"
