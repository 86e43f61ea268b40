/*
 * Answers --help and --version on the terminal and picks out option values by scanning argv from
 * the first argument after the program name. Output is written as UTF-8 and flushed at once, to
 * standard output or standard error.
 */
#include "platform/commandline.h"

#include <QByteArray>

#include <cstdio>

namespace platform {

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString helpText(const CommandLineHelp &help)
{
    QString text = QStringLiteral("用法：%1 [选项]\n%2\n\n选项：\n"
                                  "  -h, --help       显示本说明后退出\n"
                                  "  -v, --version    显示版本后退出\n")
                       .arg(help.program, help.description);
    text += help.options;
    if (!help.notes.isEmpty())
        text += u'\n' + help.notes;
    return text;
}

std::optional<int> answerCommandLine(int argc, const char *const *argv, const CommandLineHelp &help)
{
    // Arguments are checked in order and the first known one answers: "mivo -v --help" prints only
    // the version.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            print(stdout, helpText(help));
            return 0;
        }
        if (arg == "--version" || arg == "-v") {
            print(stdout, help.program + u' ' + help.version + u'\n');
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<QString> optionValue(int argc, const char *const *argv, const char *name)
{
    for (int i = 1; i < argc; ++i) {
        // Only the first exact match counts; the next argument is its value even when it starts
        // with a dash, and it is decoded in the local 8-bit encoding.
        if (QByteArray(argv[i]) == name)
            return i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
    }
    return std::nullopt;
}

void printLine(const QString &text, bool error)
{
    print(error ? stderr : stdout, text + u'\n');
}

} // namespace platform
