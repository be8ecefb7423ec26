#include "device/scanner/QtSerialScanner.h"

#include <unistd.h>

#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>

namespace zx {

namespace {

// QSerialPort does not pass on errno; the error kinds it reports are told apart again here.
SerialOpenResult Failure(QSerialPort::SerialPortError error, const std::string& path) {
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return {SerialOpenResult::Kind::NotFound, ENOENT};
        case QSerialPort::PermissionError:
            // Readable and writable, yet refused: another program holds it.
            return {SerialOpenResult::Kind::AccessDenied,
                    ::access(path.c_str(), R_OK | W_OK) == 0 ? EBUSY : EACCES};
        default:
            return {SerialOpenResult::Kind::OtherError, 0};
    }
}

}  // namespace

QtSerialScanner::QtSerialScanner() = default;

QtSerialScanner::~QtSerialScanner() {
    Close();
}

std::vector<std::string> QtSerialScanner::AvailablePorts() {
    std::vector<std::string> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back(info.systemLocation().toStdString());
    std::sort(ports.begin(), ports.end());
    return ports;
}

SerialOpenResult QtSerialScanner::Open(const std::string& port, DataHandler onData) {
    Close();
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(QString::fromStdString(port));
    serial->setBaudRate(QSerialPort::Baud9600);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!serial->open(QIODevice::ReadOnly)) return Failure(serial->error(), port);
    QSerialPort* raw = serial.get();
    QObject::connect(raw, &QSerialPort::readyRead, raw, [raw, onData = std::move(onData)] {
        const QByteArray received = raw->readAll();
        if (!received.isEmpty())
            onData(std::string_view(received.constData(), static_cast<std::size_t>(received.size())));
    });
    port_ = std::move(serial);
    return {};
}

void QtSerialScanner::Close() {
    if (port_) port_->close();
    port_.reset();
}

}  // namespace zx
