#pragma once
// A run folder of its own for each test, laid out like the real one.

#include "binview/shell/application.h"
#include "platform/testing/fakeseams.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace testenv {

class ServerDatabase;

struct RunFolder {
    RunFolder();
    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    QTemporaryDir dir;
};

// A run folder with both templates under dat/ (and, unless told otherwise, no live files).
struct BinviewFixture {
    BinviewFixture();
    ~BinviewFixture();
    // Creates the application, lays out the live files and opens the main window, as a
    // successful login would.
    binview::Application &start();
    RunFolder run;
    platform::testing::FakeSeams fakes;
    std::unique_ptr<binview::Application> app;
};

// The fixture's set.ini names the test database, reached at port (the server's own when 0, or a
// proxy's) as user; false when it could not be written.
bool nameServer(BinviewFixture &f, const ServerDatabase &db, int port = 0,
                const QString &user = QStringLiteral("postgres"));

// The colour word of a bin in the application's colour table.
QString colourOf(binview::Application &app, const QString &bin);

// A named control of a window; warns (and gives null) when there is none.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromUtf8(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// The first action with this text anywhere in the menu or its submenus, as a user finds it.
QAction *findAction(QMenu *menu, const QString &text);
// A menu title as the clerk reads it: without its access key, "系统登陆(&S)" gives "系统登陆".
QString menuTitle(const QAction *menu);

// Appends one record with the given fields straight through the store API.
void addOrder(binview::OrderStore &store, const QString &orderNo, const QString &bin, const QString &model,
              int quantity, double dateIn, double shipDate, const QString &remarks = {});

// An order of one unit of model "M" in the bin, nothing else set.
binview::OrderRecord plainOrder(const QString &orderNo, const QString &bin);

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// What a read-only command-line tool (unzip, pdftotext, pdfinfo) prints for these arguments.
QString toolOutput(const QString &program, const QStringList &args);

} // namespace testenv
