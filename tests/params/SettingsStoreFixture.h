#pragma once
// A settings store in a fresh temporary folder, its raw file, and the trace lines the store
// writes while the fixture lives.

#include "params/CRegEditClass.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zx::test {

class SettingsStoreFixture : public ::testing::Test {
protected:
    SettingsStoreFixture() : store_(dir_.path() + QStringLiteral("/Zentrix2/Zentrix2.ini")) {
        traceLines_.clear();
        previousHandler_ = qInstallMessageHandler(&SettingsStoreFixture::CollectTrace);
        QLoggingCategory::setFilterRules(QStringLiteral("zentrix2.settings.debug=true"));
    }
    ~SettingsStoreFixture() override {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previousHandler_);
    }

    const CRegEditClass& Store() const { return store_; }
    const QString& File() const { return store_.StoreFile(); }
    static const std::vector<std::string>& TraceLines() { return traceLines_; }
    static void ClearTrace() { traceLines_.clear(); }

    // Replaces the store file with raw INI text, as a maintainer editing it would.
    void WriteRaw(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(File()).path()));
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }

    QByteArray ReadRaw() const {
        QFile file(File());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The stored text of one value, read independently of the store class; a registry key path
    // with backslashes.
    QString Stored(const QString& key, const QString& name) const {
        QSettings settings(File(), QSettings::IniFormat);
        QString path = key + QLatin1Char('\\') + name;
        return settings.value(path.replace(QLatin1Char('\\'), QLatin1Char('/'))).toString();
    }

private:
    static void CollectTrace(QtMsgType, const QMessageLogContext&, const QString& message) {
        traceLines_.push_back(message.toStdString());
    }

    static inline std::vector<std::string> traceLines_;
    QTemporaryDir dir_;
    CRegEditClass store_;
    QtMessageHandler previousHandler_ = nullptr;
};

}  // namespace zx::test
