/*
 * Sets up a private PostgreSQL cluster for tests. The constructor finds the newest installed
 * server programs, makes a temporary folder, runs initdb in it and starts the server. Each step
 * that fails stores its reason in why_ and returns, so a later step runs only after every earlier
 * one has succeeded. Run wraps each shell command for the postgres user when the process is root.
 * The destructor stops the server only after a full setup, and removes the folder whenever one was
 * made.
 */
#include "PostgresServer.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace zx::test {

namespace {

// Start and Connection both use this number, because libpq finds the socket file by port inside
// the socket folder.
constexpr int kPort = 5499;  // only a socket name: the server listens on no TCP port

std::filesystem::path FindServerPrograms() {
    // With ec, a missing /usr/lib/postgresql gives an empty loop and an empty path instead of an
    // exception.
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
        if (std::filesystem::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
    if (found.empty()) return {};
    // The name last in sort order wins, e.g. 16 over 15.
    std::sort(found.begin(), found.end());
    return found.back();
}

}  // namespace

PostgresServer::PostgresServer() {
    bin_ = FindServerPrograms();
    if (bin_.empty()) {
        why_ = "PostgreSQL server programs not found (Debian package postgresql)";
        return;
    }
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the folder it made.
    char pattern[] = "/tmp/zx-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        why_ = "no temporary folder";
        return;
    }
    folder_ = pattern;
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        // initdb running as postgres must be able to create data inside this folder, so it has to
        // belong to that user.
        if (!user || chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            why_ = "running as root without a postgres user to run the server as";
            return;
        }
        asPostgresUser_ = true;
    }
    const std::string data = (folder_ / "data").string();
    // With trust authentication, user zx connects with no password; --no-sync skips flushing to
    // disk.
    if (!Run((bin_ / "initdb").string() + " -A trust -U zx -E UTF8 --no-sync -D " + data + " >/dev/null 2>&1")) {
        why_ = "initdb failed";
        return;
    }
    if (!Start()) why_ = "the server did not start";
}

PostgresServer::~PostgresServer() {
    // An empty folder_ means setup failed before mkdtemp, so nothing exists to stop or remove.
    if (folder_.empty()) return;
    // Setup failed if why_ is not empty, so no server is assumed to be running.
    if (why_.empty()) Run((bin_ / "pg_ctl").string() + " -D " + (folder_ / "data").string() + " -m immediate stop >/dev/null 2>&1");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

bool PostgresServer::Run(const std::string& command) const {
    // The command goes inside single quotes for sh -c; the commands built here contain only double
    // quotes.
    const std::string line = asPostgresUser_ ? "runuser -u postgres -- sh -c '" + command + "'" : command;
    return std::system(line.c_str()) == 0;
}

bool PostgresServer::Start() {
    // An empty listen_addresses turns TCP off, so the socket in folder_ is the only way in.
    const std::string options = "-c listen_addresses= -c unix_socket_directories=" + folder_.string() +
                                " -p " + std::to_string(kPort) + " -c fsync=off";
    // With -w, pg_ctl waits until the server accepts connections, so true means it is ready.
    return Run((bin_ / "pg_ctl").string() + " -D " + (folder_ / "data").string() + " -w -l " +
               (folder_ / "log").string() + " -o \"" + options + "\" start >/dev/null 2>&1");
}

bool PostgresServer::Kill() {
    return Run((bin_ / "pg_ctl").string() + " -D " + (folder_ / "data").string() + " -m immediate stop >/dev/null 2>&1");
}

std::string PostgresServer::Connection() const {
    // A host that is a path makes libpq connect through the Unix socket in that folder.
    return "host=" + folder_.string() + " port=" + std::to_string(kPort) + " dbname=postgres user=zx";
}

}  // namespace zx::test
