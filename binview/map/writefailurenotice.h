#pragma once
// When a write that runs again and again (the colour table at every map refresh) keeps failing,
// the clerk hears of it once, not at every refresh; but again once the file could be written in
// between, and at once when another file or another reason fails.

#include <QString>

#include <optional>

namespace binview {

class WriteFailureNotice {
public:
    // True when this failure is to be reported.
    bool failed(const QString &path, const QString &why);
    // The file was written: its next failure is reported again.
    void succeeded(const QString &path);

private:
    struct Failure {
        QString path;
        QString why;
    };
    std::optional<Failure> reported_;
};

} // namespace binview
