#include "platform/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace platform {

namespace {

const QByteArray kActivate = "activate\n";

} // namespace

SingleInstance::SingleInstance(const QString &program, const QString &lockPath, QObject *parent)
    : QObject(parent), lockPath_(QFileInfo(lockPath).absoluteFilePath()), serverName_(serverNameFor(program, lockPath)),
      lock_(lockPath_)
{
    // The lock is held for the whole run, so its age says nothing: only a dead owner (same
    // host, process id no longer running that program) makes it stale.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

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
    if (lock_.isLocked())
        return Role::Primary;
    if (lock_.tryLock(0)) {
        listen();
        return Role::Primary;
    }
    if (lock_.error() != QLockFile::LockFailedError) {
        // No lock can be made here (a read-only folder, say): run unguarded as before.
        qWarning("Cannot create the lock file %s (error %d); not guarding against a second copy",
                 qUtf8Printable(lockPath_), int(lock_.error()));
        return Role::Primary;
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
