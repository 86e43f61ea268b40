#pragma once
// One running copy per scope (a run folder, a user). The first copy holds a lock on a lock file
// for as long as it runs and listens on a local socket; a later copy finds the lock held, asks
// the running one to come to the front and is expected to exit. The lock is the system's
// (flock): it goes with the process, so a copy that was killed blocks no later start, and
// taking it writes nothing to the disk.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this copy holds the lock
        Secondary, // another live copy holds it; it has been asked to come to the front
        NoLock     // no lock can be made at lockPath (a folder in its place, no right to open it):
                   // nothing would keep a second copy out; lockError() says why
    };

    // program: a short name for the socket ("binview"); lockPath: the lock file. The socket's
    // name is derived from the lock file's absolute path, so one lock means one socket.
    SingleInstance(const QString &program, const QString &lockPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    Role tryAcquire();
    QString serverName() const { return serverName_; }
    const QString &lockPath() const { return lockPath_; }
    // The system's reason after NoLock.
    const QString &lockError() const { return lockError_; }

    // The socket name for a lock file: program + a hash of the path, short enough for any
    // socket path limit (the socket lives in the temporary folder).
    static QString serverNameFor(const QString &program, const QString &lockPath);
    // Where a per-user program keeps its lock: the user's runtime folder.
    static QString userLockPath(const QString &program);

signals:
    // On the primary: a later copy was started.
    void activationRequested();

private:
    enum class Lock { Held, Busy, Unusable };
    Lock lock();
    void listen();
    bool requestActivation();

    QString lockPath_;
    QString lockError_;
    QString serverName_;
    int lockFile_ = -1; // open while the lock is held
    QLocalServer *server_ = nullptr;
};

} // namespace platform
