/*
 * Serves the connection from Qt signals, adding new data to received before respond runs, so
 * respond can look at everything so far.
 */
#include "support/tcppeer.h"

TcpPeer::TcpPeer()
{
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
        socket.reset(server.nextPendingConnection());
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] {
            received += socket->readAll();
            if (respond)
                respond(*this);
        });
        QObject::connect(socket.get(), &QTcpSocket::disconnected, [this] { closed = true; });
    });
}

void TcpPeer::send(const QByteArray& bytes)
{
    if (socket) {
        socket->write(bytes);
        socket->flush();
    }
}

void TcpPeer::takeRemainingData()
{
    // The body is empty because waitForReadyRead emits readyRead, whose handler collects the data.
    while (socket && socket->waitForReadyRead(100)) {
    }
}
