// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QMetaObject>

namespace korvel::ui {
namespace {

// Sent as a QDataStream: a tag, then the list of paths.
constexpr quint32 kTag = 0x4b4f5631;   // "KOV1"
constexpr int kMaxMessage = 4 << 20;

}  // namespace

QString instance_socket_name(const QString& settings_path)
{
    const QByteArray hash =
        QCryptographicHash::hash(settings_path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString file = QStringLiteral("korvel-") + QString::fromLatin1(hash) + QStringLiteral(".socket");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(file);
    // QLocalServer puts a bare name in the temporary folder.
    return file;
}

bool hand_to_running_instance(const QString& name, const QStringList& files, int timeout_ms)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeout_ms)) return false;
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << kTag << files;
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(timeout_ms)) return false;
    // The first program answers with one byte once it has the list.
    if (!socket.waitForReadyRead(timeout_ms)) return false;
    return socket.read(1) == "+";
}

InstanceServer::InstanceServer(const QString& name, std::function<void(const QStringList&)> on_files)
    : on_files_(std::move(on_files))
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceServer::take_connection);
    if (server_.listen(name)) return;
    if (server_.serverError() != QAbstractSocket::AddressInUseError) return;
    // In use: by a program that started at the same moment, or left behind
    // by one that ended without removing it.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) return;
    QLocalServer::removeServer(name);
    server_.listen(name);
}

void InstanceServer::take_connection()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxMessage) {
                socket->abort();
                return;
            }
            QByteArray all = socket->peek(socket->bytesAvailable());
            QDataStream in(all);
            quint32 tag = 0;
            QStringList files;
            in.startTransaction();
            in >> tag >> files;
            if (!in.commitTransaction()) return;   // not all of it yet
            socket->readAll();
            if (tag != kTag) {
                socket->abort();
                return;
            }
            socket->write("+");
            socket->flush();
            // From the event loop: the files may bring up a message box.
            QMetaObject::invokeMethod(this, [this, files] { on_files_(files); }, Qt::QueuedConnection);
        });
    }
}

}  // namespace korvel::ui
