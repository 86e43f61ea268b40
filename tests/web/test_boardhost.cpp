// binview-board's work without a window: it serves only when its settings ask, reads the store
// they name, never makes a store file that is not there, and takes it up once it appears.

#include "binview/map/orderstore.h"
#include "binview/web/boardaddress.h"
#include "binview/web/boardhost.h"
#include "platform/ini.h"

#include "support/testenv.h"

#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace binview;

class TestBoardHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servesWhatTheSettingsName()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("board.ini"));
        const QString storePath = dir.filePath(QStringLiteral("库位数据.edb"));
        QString why;
        {
            BoardHost idle(settings, dir.path());
            QVERIFY(!idle.start(&why));
            QVERIFY2(why.contains(QStringLiteral("看板")), qPrintable(why));
        }

        QTcpServer probe; // a free port, given back at once
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QVERIFY(platform::writeProfileString(settings, kBoardSection, QStringLiteral("地址"),
                                             QStringLiteral("127.0.0.1:%1").arg(port)));
        BoardHost host(settings, dir.path());
        QVERIFY2(host.start(&why), qPrintable(why));
        QCOMPARE(host.server()->port(), port);
        QVERIFY(!host.store().isOpen());
        QVERIFY(!QFileInfo::exists(storePath)); // only read, never made

        // The store file appears (binview's first start): taken up at the next look.
        {
            QVERIFY(OrderStore::createEmpty(storePath));
            OrderStore writer;
            QCOMPARE(writer.open(storePath), OrderStore::Status::Open);
            testenv::addOrder(writer, QStringLiteral("SO-1"), QStringLiteral("D3"), QStringLiteral("M"), 1, 39625, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(host.store().isOpen(), 8000);
        QTRY_VERIFY(host.server()->boardData().contains("\"code\":\"D3\",\"colour\":\"rgb(0, 0, 255)\""));
    }
};

QTEST_MAIN(TestBoardHost)
#include "test_boardhost.moc"
