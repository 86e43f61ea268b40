#pragma once
// The few options both programs answer on the terminal before any window is made (a window needs
// a display; asking for the version must not). Everything else on the command line is left to
// Qt, as before.

#include <QString>

#include <optional>

namespace platform {

struct CommandLineHelp {
    QString program;     // "binview"
    QString version;     // "1.0"
    QString description; // one line saying what the program is
    QString options;     // further option lines, already laid out, or empty
    QString notes;       // lines after the options (where files live), or empty
};

// The text --help prints.
QString helpText(const CommandLineHelp &help);

// For "--help"/"-h" and "--version"/"-v": prints the answer to standard output and returns the
// exit code (0). Returns nothing when the program is to start as usual.
std::optional<int> answerCommandLine(int argc, const char *const *argv, const CommandLineHelp &help);

// The value after option name ("--setup-server <value>"): nothing when the option is absent,
// an empty text when it has no value.
std::optional<QString> optionValue(int argc, const char *const *argv, const char *name);

// Prints text to standard output, or to standard error (error).
void printLine(const QString &text, bool error = false);

} // namespace platform
