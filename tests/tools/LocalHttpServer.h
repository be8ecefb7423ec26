#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update check's tests. It lives on the test's
// thread: the downloader's own event loop serves it while a transfer runs. Each path answers
// with its status and body; a response can be cut off after some bytes of the body, with the
// connection closed, as a dropped connection would.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <string>

namespace zx::test {

class LocalHttpServer {
  public:
    struct Response {
        int status = 200;
        QByteArray body;
        qsizetype cutAfter = -1;  // >= 0: send only this many body bytes, then close
    };

    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) Serve(socket);
        });
    }

    void Answer(const std::string& path, Response response) { responses_[path] = std::move(response); }
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(server_.serverPort()); }
    std::string Address(const std::string& path) const { return "http://" + HostAndPort() + path; }

  private:
    void Serve(QTcpSocket* socket) {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n")) return;
            const QList<QByteArray> requestLine = request->left(request->indexOf("\r\n")).split(' ');
            const std::string path = requestLine.size() > 1 ? requestLine[1].toStdString() : std::string();
            const auto found = responses_.find(path);
            const Response response =
                found != responses_.end() ? found->second : Response{404, "not found", -1};
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) +
                                " X\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                                "\r\nConnection: close\r\n\r\n";
            answer += response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body;
            socket->write(answer);
            socket->disconnectFromHost();  // after the bytes are out
        });
    }

    QTcpServer server_;
    std::map<std::string, Response> responses_;
};

}  // namespace zx::test
