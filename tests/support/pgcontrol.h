#pragma once
// Driving a throwaway PostgreSQL cluster of one's own (tests/support/pgcluster.sh) from a test or
// a benchmark that needs a server nobody else uses: to stop it, pause it or turn TLS on.

#include <QString>

namespace testenv {

struct ClusterControl {
    QString script; // pgcluster.sh
    QString dir;    // the cluster's folder
    int port = 0;
    int tries = 1; // ports tried in turn from `port` while one is taken

    // Runs `pgcluster.sh command`; the reason it could not be done, or empty.
    QString run(const char *command) const;
    // The port the server listens on, as the start wrote it (a later one when `port` was taken).
    int listening() const;
};

} // namespace testenv
