/*
 * Drives a whole update check against a local HTTP server and checks what it reports, returns and
 * leaves on disk. The fixture publishes a description file at kInfoPath and the program under /dl.
 * Run then builds a fresh UpdateCheck over the shared downloader and download folder and collects
 * every reported message in messages_. Tests compare the Outcome, the exact message list and the
 * folder's contents, and the last test covers how VersionInfoAddress builds the description
 * address from the server setting.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "tools/HttpUpdateDownloader.h"
#include "tools/UpdateCheck.h"
#include "tools/VersionInfoFile.h"

namespace zx {
namespace {

namespace fs = std::filesystem;
using test::LocalHttpServer;

constexpr const char* kInfoPath = "/software/zentrix2_version_info.ini";
// The explicit length of 15 keeps the embedded zero byte and the text after it, so a download that
// stopped at that byte would fail the comparisons.
const QByteArray kProgramBytes("MZ\x90\0new program", 15);

std::string ReadAll(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    // A file that cannot be opened reads as "(missing)", which no expected content equals, so a
    // missing download fails instead of looking empty.
    return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string("(missing)");
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// The whole check against a local server, downloading into a fresh folder.
class UpdateCheckAgainstServer : public testing::Test {
  protected:
    // folderHolder_ is declared before folder_, so its path exists when folder_ is built from it;
    // the downloader gets nullptr where CancelledDownloadKeepsTheOldFile passes a cancel flag.
    UpdateCheckAgainstServer()
        : folder_(folderHolder_.path().toStdString()),
          downloader_({}, nullptr, DownloadLimits{2000, 2000, 2000, 10, 1}) {}

    // A description file with these lines, and the new program at /dl/Zentrix2.exe.
    void Publish(const std::string& lines) {
        server_.Answer(kInfoPath, {200, QByteArray::fromStdString(lines), -1});
        server_.Answer("/dl/Zentrix2.exe", {200, kProgramBytes, -1});
    }
    std::string ProgramUrl() const { return server_.Address("/dl/Zentrix2.exe"); }
    // The success message expected after a download: the fixed text, a CRLF line break and the
    // saved file's full path in the download folder.
    std::string Saved(const char* name) const { return "下载成功！\r\n文件已保存到：" + (folder_ / name).string(); }

    UpdateCheck::Outcome Run() { return Run(VersionInfoAddress(server_.HostAndPort())); }
    // Each call builds a new UpdateCheck but appends to the same messages_, so tests that run
    // several checks clear it in between or compare only the last message.
    UpdateCheck::Outcome Run(const std::string& address) {
        UpdateCheck check(downloader_, folder_,
                          [this](const std::string& message) { messages_.push_back(message); });
        return check.Run(address);
    }

    QTemporaryDir folderHolder_;
    fs::path folder_;
    LocalHttpServer server_;
    HttpUpdateDownloader downloader_;
    std::vector<std::string> messages_;
};

using Messages = std::vector<std::string>;

TEST_F(UpdateCheckAgainstServer, SameVersionIsUpToDateAndRemovesTheDescriptionFile) {
    Publish("[VERSION]\r\nver=1.3.0.27\r\n");
    EXPECT_EQ(Run(), UpdateCheck::Outcome::UpToDate);
    EXPECT_EQ(messages_, Messages{"当前为最新版本，无需升级！"});
    EXPECT_FALSE(fs::exists(folder_ / "zentrix2_version_info.ini"));
}

TEST_F(UpdateCheckAgainstServer, NewerVersionIsAnnouncedThenDownloaded) {
    Publish("[VERSION]\r\nver=1.3.0.28\r\n[INFO]\r\ninfo=修复了蜂鸣器\r\n[URL]\r\nurl=" + ProgramUrl() +
            "\r\n");
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Downloaded);
    // The announcement carries the INFO text after a CRLF and is reported before the download's
    // own message.
    EXPECT_EQ(messages_, (Messages{"发现新版本，将会自动下载到本程序同路径！\r\n修复了蜂鸣器", Saved("Zentrix2.exe")}));
    EXPECT_EQ(ReadAll(folder_ / "Zentrix2.exe"), kProgramBytes.toStdString());
    EXPECT_FALSE(fs::exists(folder_ / "zentrix2_version_info.ini"));
}

TEST_F(UpdateCheckAgainstServer, DownloadReplacesAnOlderFileOfTheSameName) {
    // The old file is longer than the new one, so any old bytes left past the new end would fail
    // the comparison below.
    WriteAll(folder_ / "Zentrix2.exe", "old program, a longer file than the new one");
    Publish("[VERSION]\nver=1.3.0.28\n[URL]\nurl=" + ProgramUrl() + "\n");
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Downloaded);
    EXPECT_EQ(ReadAll(folder_ / "Zentrix2.exe"), kProgramBytes.toStdString());
}

TEST_F(UpdateCheckAgainstServer, TwoPartVersionCountsAsNewer) {
    Publish("[VERSION]\nver=1.3\n[URL]\nurl=" + ProgramUrl() + "\n");
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Downloaded);
    EXPECT_EQ(messages_.back(), Saved("Zentrix2.exe"));
}

TEST_F(UpdateCheckAgainstServer, FirstPartIsCutTo44SoVersion300IsOlder) {
    Publish("[VERSION]\nver=300.0.0.0\n[URL]\nurl=" + ProgramUrl() + "\n");
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Downloaded);  // 44.0.0.0 is newer than 1.3.0.27
    Publish("[VERSION]\nver=256.9.0.0\n[URL]\nurl=" + ProgramUrl() + "\n");
    messages_.clear();
    EXPECT_EQ(Run(), UpdateCheck::Outcome::UpToDate);  // 0.9.0.0
    EXPECT_EQ(messages_, Messages{"当前为最新版本，无需升级！"});
}

// The description file goes to a temporary folder of its own, never into the download folder,
// and the folder goes with it whatever the outcome.
TEST_F(UpdateCheckAgainstServer, DescriptionFileIsNeverLeftBehind) {
    QTemporaryDir temporary;  // the system's temporary folder for this test alone
    ASSERT_TRUE(temporary.isValid());
    // Saved for the restore at the end; only EXPECT checks follow the redirect, and they do not
    // leave the test, so the restore is always reached.
    const QByteArray oldTmpdir = qgetenv("TMPDIR");
    // Qt's temporary-folder lookup reads TMPDIR on Unix-like systems, so a temporary folder made
    // through the system location during these checks lands in one the test can inspect.
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    Publish("[INFO]\ninfo=x\n");
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Failed);
    EXPECT_EQ(messages_, Messages{"错误的版本号!"});
    Publish("[VERSION]\nver=1.3.0.27\n");
    EXPECT_EQ(Run(), UpdateCheck::Outcome::UpToDate);
    Publish("[VERSION]\nver=1.3.0.28\n[URL]\nurl=" + ProgramUrl() + "\n");
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Downloaded);
    // After three checks with three different outcomes, the download folder holds only the
    // downloaded program.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "the program alone";
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    qputenv("TMPDIR", oldTmpdir);
}

TEST_F(UpdateCheckAgainstServer, MissingDescriptionFileIsRefusedByTheServer) {
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Failed);
    EXPECT_EQ(messages_, Messages{"服务器不接受请求！"});
    EXPECT_FALSE(fs::exists(folder_ / "zentrix2_version_info.ini"));
}

TEST_F(UpdateCheckAgainstServer, ServerErrorStatusIsRefused) {
    // A newer version in the body of a 500 answer still ends in Failed with the refused-request
    // message, not in a download.
    server_.Answer(kInfoPath, {500, "[VERSION]\nver=1.3.0.28\n", -1});
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Failed);
    EXPECT_EQ(messages_, Messages{"服务器不接受请求！"});
}

TEST_F(UpdateCheckAgainstServer, ClosedPortFailsToConnect) {
    // Listening on the default port lets the system pick a free local port, which is closed again
    // before the check so that connecting to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const std::string address = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + kInfoPath;
    closed.close();
    EXPECT_EQ(Run(address), UpdateCheck::Outcome::Failed);
    EXPECT_EQ(messages_, Messages{"建立网络连接失败！"});
}

TEST_F(UpdateCheckAgainstServer, MissingUrlIsAnEmptyAddress) {
    Publish("[VERSION]\nver=1.3.0.28\n[INFO]\ninfo=新\n");
    // The announcement is still reported before the empty url value stops the download with the
    // message for an empty first argument.
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Failed);
    EXPECT_EQ(messages_, (Messages{"发现新版本，将会自动下载到本程序同路径！\r\n新", "参数一不能为空！"}));
}

TEST_F(UpdateCheckAgainstServer, DroppedConnectionKeepsTheOldFile) {
    WriteAll(folder_ / "Zentrix2.exe", "old program");
    Publish("[VERSION]\nver=1.3.0.28\n[URL]\nurl=" + ProgramUrl() + "\n");
    server_.Answer("/dl/Zentrix2.exe", {200, QByteArray(100000, 'n'), 5000});
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Failed);
    EXPECT_EQ(messages_.back(), "建立网络连接失败！");
    EXPECT_EQ(ReadAll(folder_ / "Zentrix2.exe"), "old program");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "no partial file left";
}

TEST_F(UpdateCheckAgainstServer, RefusedDownloadKeepsTheOldFile) {
    WriteAll(folder_ / "Zentrix2.exe", "old program");
    Publish("[VERSION]\nver=1.3.0.28\n[URL]\nurl=" + ProgramUrl() + "\n");
    server_.Answer("/dl/Zentrix2.exe", {403, "forbidden", -1});
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Failed);
    EXPECT_EQ(messages_.back(), "服务器不接受请求！");
    EXPECT_EQ(ReadAll(folder_ / "Zentrix2.exe"), "old program");
}

// name becomes the test's suffix, url is written as the url= value, and message is the last
// message the check must report.
struct UnsafeUrlCase {
    const char* name;
    const char* url;
    const char* message;
};

class UnsafeProgramUrl : public UpdateCheckAgainstServer,
                         public testing::WithParamInterface<UnsafeUrlCase> {};

TEST_P(UnsafeProgramUrl, IsRefusedWithoutWritingAnything) {
    Publish(std::string("[VERSION]\nver=1.3.0.28\n[URL]\nurl=") + GetParam().url + "\n");
    EXPECT_EQ(Run(), UpdateCheck::Outcome::Failed);
    EXPECT_EQ(messages_.back(), GetParam().message);
    // Nothing, not even the description file, may be written to the download folder for a refused
    // address.
    EXPECT_TRUE(fs::is_empty(folder_));
}

// Only http-style schemes are taken; an address ending in a slash has no file name, and names with
// .. or backslashes, or the description file's name in any case, are refused.
INSTANTIATE_TEST_SUITE_P(
    Urls, UnsafeProgramUrl,
    testing::Values(UnsafeUrlCase{"FileScheme", "file:///etc/passwd", "不正确！"},
                    UnsafeUrlCase{"FtpScheme", "ftp://127.0.0.1/Zentrix2.exe", "不正确！"},
                    UnsafeUrlCase{"EndsInSlash", "http://127.0.0.1/dl/", "参数二不能为空！"},
                    UnsafeUrlCase{"EndsInDotDot", "http://127.0.0.1/dl/..", "文件名不正确，未下载！"},
                    UnsafeUrlCase{"BackslashPath", "http://127.0.0.1/dl/..\\..\\x.exe",
                                  "文件名不正确，未下载！"},
                    // The program would take the description file's name: the check's own file.
                    UnsafeUrlCase{"DescriptionFileName", "http://127.0.0.1/software/zentrix2_version_info.ini",
                                  "文件名不正确，未下载！"},
                    UnsafeUrlCase{"DescriptionFileNameInCapitals", "http://127.0.0.1/dl/ZENTRIX2_VERSION_INFO.INI",
                                  "文件名不正确，未下载！"}),
    [](const testing::TestParamInfo<UnsafeUrlCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(UpdateCheckAgainstServer, CancelledDownloadKeepsTheOldFile) {
    WriteAll(folder_ / "Zentrix2.exe", "old program");
    std::atomic<bool> cancel{true};
    // The flag is already true before the download starts, and the downloader is called directly
    // rather than through Run; -9 is the code the test expects back.
    HttpUpdateDownloader cancelled({}, &cancel);
    server_.Answer("/dl/Zentrix2.exe", {200, kProgramBytes, -1});
    EXPECT_EQ(cancelled.DownloadFile(ProgramUrl(), folder_, "Zentrix2.exe"), -9);
    EXPECT_EQ(ReadAll(folder_ / "Zentrix2.exe"), "old program");
}

// A fresh station has no server: the check names the setting to set instead of only "不正确！".
TEST_F(UpdateCheckAgainstServer, NoServerNamesTheSettingToSet) {
    for (const char* server : {"", "ftp://updates.example"}) {
        messages_.clear();
        EXPECT_EQ(Run(VersionInfoAddress(server)), UpdateCheck::Outcome::Failed);
        ASSERT_EQ(messages_.size(), 1u);
        // The message starts with the usual bad-address text and adds the setting key and the INI
        // file name to set it in.
        EXPECT_TRUE(messages_[0].starts_with("不正确！")) << messages_[0];
        EXPECT_NE(messages_[0].find("Zentrx2\\Update\\Server="), std::string::npos) << messages_[0];
        EXPECT_NE(messages_[0].find("Zentrix2.ini"), std::string::npos) << messages_[0];
    }
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST(VersionInfoAddressOf, ServerSettingForms) {
    EXPECT_EQ(VersionInfoAddress("updates.example:8080"),
              "http://updates.example:8080/software/zentrix2_version_info.ini");
    EXPECT_EQ(VersionInfoAddress("https://updates.example/"),
              "https://updates.example/software/zentrix2_version_info.ini");
    // An empty setting still gets the scheme and path but no host; this is the address
    // NoServerNamesTheSettingToSet runs with.
    EXPECT_EQ(VersionInfoAddress(""), "http:///software/zentrix2_version_info.ini");
}

}  // namespace
}  // namespace zx
