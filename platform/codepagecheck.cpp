/*
 * Stops start-up with an alarm that names the codec when codePageAvailable reports it absent; the
 * alarm has no parent window.
 */
#include "platform/codepagecheck.h"

#include "platform/seams.h"
#include "platform/text.h"

namespace platform {

bool requireCodePage(Dialogs &dialogs, const char *codec)
{
    if (codePageAvailable(codec))
        return true;
    dialogs.alarm(nullptr, QStringLiteral("本机的Qt缺少%1字符编码，程序无法正确读写数据文件和口令，不能启动。\n"
                                          "请安装带ICU的Qt运行库后再启动程序。")
                               .arg(QString::fromLatin1(codec)));
    return false;
}

} // namespace platform
