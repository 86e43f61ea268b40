#include "platform/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QByteArray kActivate = "activate\n";

} // namespace

SingleInstance::SingleInstance(const QString &program, const QString &lockPath, QObject *parent)
    : QObject(parent), lockPath_(QFileInfo(lockPath).absoluteFilePath()), serverName_(serverNameFor(program, lockPath))
{
}

SingleInstance::~SingleInstance()
{
    if (lockFile_ >= 0) {
        // Removed while still locked: a copy that opened it meanwhile finds it gone once it
        // gets the lock, and starts again on a new file.
        ::unlink(QFile::encodeName(lockPath_).constData());
        ::close(lockFile_);
    }
}

SingleInstance::Lock SingleInstance::lock()
{
    const QByteArray path = QFile::encodeName(lockPath_);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            lockError_ = qt_error_string(errno);
            return Lock::Unusable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            if (why == EWOULDBLOCK)
                return Lock::Busy;
            lockError_ = qt_error_string(why);
            return Lock::Unusable;
        }
        // The lock counts only on the file that is still there (an ending copy removes it).
        struct stat held {};
        struct stat there {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &there) == 0 && held.st_dev == there.st_dev &&
            held.st_ino == there.st_ino) {
            lockFile_ = fd;
            return Lock::Held;
        }
        ::close(fd);
    }
    return Lock::Busy;
}

QString SingleInstance::serverNameFor(const QString &program, const QString &lockPath)
{
    const QByteArray path = QFileInfo(lockPath).absoluteFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(20);
    return program + u'-' + QString::fromLatin1(hash);
}

QString SingleInstance::userLockPath(const QString &program)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + u'/' + program + QStringLiteral(".lock");
}

SingleInstance::Role SingleInstance::tryAcquire()
{
    if (lockFile_ >= 0)
        return Role::Primary;
    switch (lock()) {
    case Lock::Held:
        listen();
        return Role::Primary;
    case Lock::Unusable:
        return Role::NoLock;
    case Lock::Busy:
        break;
    }
    if (!requestActivation())
        qWarning("Another copy holds %s but did not answer", qUtf8Printable(lockPath_));
    return Role::Secondary;
}

void SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file of this name was left by a copy that died.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_)) {
        qWarning("Cannot listen on %s: %s", qUtf8Printable(serverName_), qUtf8Printable(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            // One request per line; anything else on the socket is ignored.
            auto drain = [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine(64) == kActivate)
                        emit activationRequested();
                }
            };
            connect(socket, &QLocalSocket::readyRead, this, drain);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            drain();
        }
    });
}

bool SingleInstance::requestActivation()
{
    // The running copy may have taken the lock a moment ago and not be listening yet.
    QLocalSocket socket;
    for (int attempt = 0; attempt < 20; ++attempt) {
        socket.connectToServer(serverName_);
        if (socket.waitForConnected(250))
            break;
        socket.abort();
        QThread::msleep(100);
    }
    if (socket.state() != QLocalSocket::ConnectedState)
        return false;
    bool sent = socket.write(kActivate) == kActivate.size();
    sent = sent && (socket.waitForBytesWritten(2000) || socket.bytesToWrite() == 0);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}

} // namespace platform
