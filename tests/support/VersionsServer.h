#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <vector>

// A tiny HTTP peer on 127.0.0.1: once the request's header block is in, it
// sends its chunks (each after its own delay) and, unless told otherwise,
// closes the connection. Replies are raw bytes, so they may be malformed.
class VersionsServer : public QObject {
public:
    struct Chunk {
        QByteArray bytes;
        int delayMs = 0;
    };

    VersionsServer() {
        mServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&mServer, &QTcpServer::newConnection, this, [this] { Accept(); });
    }

    quint16 Port() const { return mServer.serverPort(); }

    // The whole reply in one go.
    void Serve(const QByteArray& reply) { chunks = {{reply, 0}}; }

    std::vector<Chunk> chunks;
    bool closeAfter = true;
    bool answer = true;  // false: reads the request and stays silent
    QByteArray request;
    int connections = 0;
    qsizetype sent = 0;  // the bytes of the reply written so far

    // It has said all it will: the whole reply, or nothing to a request.
    bool Done() const { return mStarted ? mPlayed : answer == false && request.contains("\r\n\r\n"); }

    // A well-formed reply around the body.
    static QByteArray Reply(const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    // A versions file with Veilnest's English block.
    static QByteArray File(const QByteArray& version, const QByteArray& url = "https://example.org/veilnest",
                           const QByteArray& title = "Veilnest 8.2.1 is out",
                           const QByteArray& text = "\tFaster.\n\tSafer.") {
        return "<otherapp><english><lastversion>999</lastversion></english></otherapp>\n"
               "<veilnest>\n\t<english>\n\t\t<lastversion>" + version + "</lastversion>\n\t\t<downloadurl>" + url +
               "</downloadurl>\n\t\t<titletext>" + title + "</titletext>\n\t\t<infotext>" + text +
               "</infotext>\n\t</english>\n</veilnest>\n";
    }

    // A port on which nothing listens.
    static quint16 ClosedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    void Accept() {
        while (QTcpSocket* socket = mServer.nextPendingConnection()) {
            ++connections;
            mSocket = socket;
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                request += socket->readAll();
                if (!mStarted && request.contains("\r\n\r\n") && answer) {
                    mStarted = true;
                    Play(0);
                }
            });
        }
    }

    void Play(std::size_t index) {
        if (!mSocket) return;
        if (index == chunks.size()) {
            if (closeAfter) mSocket->disconnectFromHost();
            mPlayed = true;
            return;
        }
        QTimer::singleShot(chunks[index].delayMs, this, [this, index] {
            if (!mSocket) return;
            mSocket->write(chunks[index].bytes);
            mSocket->flush();
            sent += chunks[index].bytes.size();
            Play(index + 1);
        });
    }

    QTcpServer mServer;
    QPointer<QTcpSocket> mSocket;
    bool mStarted = false;
    bool mPlayed = false;
};
