#pragma once
// A PostgreSQL server of the test's own: a cluster made with initdb in a temporary folder,
// listening only on a Unix socket in that folder, stopped and removed at the end. initdb and
// the server refuse to run as root, so a root test runs them as the `postgres` user the
// Debian package creates. Without the server's programs, Available() is false and says why.

#include <filesystem>
#include <string>

namespace zx::test {

class PostgresServer {
  public:
    PostgresServer();  // makes the cluster and starts the server
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool Available() const { return why_.empty(); }
    const std::string& WhyNot() const { return why_; }

    // A libpq connection string of the server's database.
    std::string Connection() const;
    // Stops the server as a crash or a pulled cable would (no shutdown checkpoint), and starts it again.
    bool Kill();
    bool Start();

  private:
    bool Run(const std::string& command) const;

    std::filesystem::path bin_;
    std::filesystem::path folder_;
    std::string why_;
    bool asPostgresUser_ = false;
};

}  // namespace zx::test
