#pragma once
// A small tmpfs for one test, to fill a file system for real. The test process first moves to a
// mount namespace of its own, so the mount goes away with the process whatever happens and no
// other process sees it. Needs the right to mount (root); Mounted() is false otherwise, with the
// reason in SkipReason().

#include <sched.h>
#include <sys/mount.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace zx::test {

class PrivateTmpfs {
  public:
    explicit PrivateTmpfs(std::size_t bytes) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reason_ = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", Path().toLocal8Bit().constData(), "tmpfs", 0, options.c_str()) != 0) {
            reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~PrivateTmpfs() {
        if (mounted_) ::umount2(Path().toLocal8Bit().constData(), MNT_DETACH);
    }
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& SkipReason() const { return reason_; }
    QString Path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace zx::test
