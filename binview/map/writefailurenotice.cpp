/*
 * Remembers the last write failure reported, so the same failure recurring is reported only once.
 */
#include "binview/map/writefailurenotice.h"

namespace binview {

bool WriteFailureNotice::failed(const QString &path, const QString &why)
{
    if (reported_ && reported_->path == path && reported_->why == why)
        return false;
    reported_ = Failure{path, why};
    return true;
}

void WriteFailureNotice::succeeded(const QString &path)
{
    // A success on another path keeps the remembered failure.
    if (reported_ && reported_->path == path)
        reported_.reset();
}

} // namespace binview
