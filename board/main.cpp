// binview-board: the web board without a window, for a machine that keeps no clerk's window
// open (the order server itself, or a small box beside the hall's TV). It reads the same
// settings as binview; a systemd service runs it.

#include "binview/web/boardhost.h"
#include "platform/commandline.h"
#include "platform/datafolder.h"

#include <QCoreApplication>

namespace {

platform::CommandLineHelp commandLineHelp()
{
    return {QStringLiteral("binview-board"), QStringLiteral(BINVIEW_VERSION),
            QStringLiteral("库位看板的网页服务：在浏览器中实时显示库位图，并可查找订单所在库位。"),
            QStringLiteral("  --settings 文件    读取此设置文件（默认为与 binview 相同的 set.ini）\n"
                           "  --data 文件夹      本地订单数据文件“库位数据.edb”所在的文件夹（未设置订单数据库时）\n"),
            QStringLiteral("设置文件中须有：\n"
                           "  [看板]\n"
                           "  地址=0.0.0.0:8080\n"
                           "  密钥=...            （可选：网址须带 ?key=...）\n"
                           "订单数据取自其 [订单数据库] 一节（与 binview 相同），没有时取本地订单数据文件。\n")};
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> answered = platform::answerCommandLine(argc, argv, commandLineHelp()))
        return *answered;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("binview"));
    const QString programDir = QCoreApplication::applicationDirPath();
    const bool portable = platform::isPortable(programDir);
    const QString settings = platform::optionValue(argc, argv, "--settings")
                                 .value_or(platform::settingsFolder(programDir, portable) + QStringLiteral("/set.ini"));
    const QString data =
        platform::optionValue(argc, argv, "--data").value_or(platform::dataFolder(programDir, portable));
    binview::BoardHost host(settings, data);
    QString why;
    if (!host.start(&why)) {
        platform::printLine(QStringLiteral("binview-board：") + why, true);
        return 1;
    }
    return QCoreApplication::exec();
}
