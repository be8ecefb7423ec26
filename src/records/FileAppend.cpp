/*
 * Appends one block of bytes durably to a record file. AppendToFile first tries an O_APPEND write
 * to an existing file. When the file is missing, it builds the file whole under a temporary
 * dot-name in the same folder, flushes it and hard-links it into place, and repeats for up to
 * three rounds while the two paths race with another creator. CreateFoldersDurably makes missing
 * folders outermost first, flushing each new entry into its parent, and reports them so
 * RemoveCreatedFolders can undo them in reverse. IsUnfinishedRecordFile recognises CreateWhole's
 * temporary names so that leftovers of a killed write can be deleted.
 */
#include "records/FileAppend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "params/FdWrite.h"

namespace zx {

namespace {

// A temporary name is "." + pid + "-" + sequence + this suffix, and IsUnfinishedRecordFile checks
// only the leading dot and this suffix.
constexpr std::string_view kUnfinishedSuffix = ".zx-unfinished";

std::filesystem::path ParentOf(const std::filesystem::path& path) {
    // A bare name such as "log.csv" has no parent path; "." puts the temporary file and the folder
    // flush in the current directory, where the bare name resolves.
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::error_code SyncFolder(const std::filesystem::path& folder) {
    // The folder is opened read-only only to fsync it, which makes an entry just created or linked
    // there survive a crash; only the fsync error is returned, not the close result.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastErrno();
    std::error_code error;
    if (::fsync(fd) != 0) error = LastErrno();
    ::close(fd);
    return error;
}

// Appends to a file that exists; ENOENT when it does not.
std::error_code AppendToExisting(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return LastErrno();
    struct stat before {};
    // The size before the write is the length to cut back to; if fstat fails the file counts as
    // not regular, so it is neither flushed nor truncated.
    const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    std::error_code error = WriteAll(fd, bytes);
    // Devices have nothing to flush (and may refuse the call).
    if (!error && regular && ::fdatasync(fd) != 0) error = LastErrno();
    if (error && regular) {
        // Best effort: the write error is what the caller must hear about.
        (void)!::ftruncate(fd, before.st_size);
    }
    // A close failure is reported only when nothing failed earlier, so the first error is the one
    // returned.
    if (::close(fd) != 0 && !error) error = LastErrno();
    return error;
}

// Writes a new file whole under a temporary name and links it under its own; EEXIST when the
// name was taken meanwhile.
std::error_code CreateWhole(const std::filesystem::path& path, std::string_view bytes) {
    // The process id plus this atomic counter keeps temporary names distinct between threads of
    // one process and between processes sharing the folder.
    static std::atomic<unsigned> sequence{0};
    const std::filesystem::path temporary =
        ParentOf(path) / ("." + std::to_string(::getpid()) + "-" + std::to_string(sequence++) +
                          std::string(kUnfinishedSuffix));
    // With O_EXCL, a temporary of the same name that already exists makes open fail with EEXIST;
    // AppendToFile treats that like a taken name and tries again, getting a fresh sequence number.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return LastErrno();
    std::error_code error = WriteAll(fd, bytes);
    // The data is flushed before the link, so the final name never points at bytes that are not on
    // the disk.
    if (!error && ::fsync(fd) != 0) error = LastErrno();
    if (::close(fd) != 0 && !error) error = LastErrno();
    // link() never replaces: a file of that name that appeared meanwhile keeps its records.
    if (!error && ::link(temporary.c_str(), path.c_str()) != 0) error = LastErrno();
    ::unlink(temporary.c_str());
    // After the link, flushing the parent folder makes the new name itself durable.
    if (!error) error = SyncFolder(ParentOf(path));
    // On any failure other than EEXIST the name is removed, so a link whose folder flush failed
    // does not stay; on EEXIST the file belongs to whoever created it.
    if (error && error != std::errc::file_exists) ::unlink(path.c_str());
    return error;
}

}  // namespace

std::error_code AppendToFile(const std::filesystem::path& path, std::string_view bytes) {
    // Example: the append finds no file (ENOENT), CreateWhole finds the name taken meanwhile
    // (EEXIST), and the second round appends to that new file; after three such races the call
    // gives up with file_exists.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::error_code error = AppendToExisting(path, bytes);
        // Any result other than ENOENT, success included, ends the call at once.
        if (error != std::errc::no_such_file_or_directory) return error;
        error = CreateWhole(path, bytes);
        if (error != std::errc::file_exists) return error;
    }
    return std::make_error_code(std::errc::file_exists);
}

std::error_code CreateFoldersDurably(const std::filesystem::path& folder,
                                     std::vector<std::filesystem::path>& created) {
    created.clear();
    std::vector<std::filesystem::path> missing;
    // The walk goes up from `folder` until an existing entry is found, collecting the missing ones
    // innermost first. For the relative path "a/b" it checks "a/b" and then "a", and the empty
    // parent ends the walk.
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
            break;
        }
        if (errno != ENOENT) return LastErrno();
        missing.push_back(at);
        // The root is its own parent, so this ends the walk when even "/" is reported missing.
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST counts as success, for a folder made meanwhile by someone else, and that folder
        // then enters `created` like the others.
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) {
            const std::error_code error = LastErrno();
            // On failure this call's folders are removed innermost first and the list is cleared,
            // so the caller is left with nothing to undo.
            RemoveCreatedFolders(created);
            created.clear();
            return error;
        }
        created.push_back(*it);
        // Each new folder's entry is flushed into its parent before the next, deeper folder is
        // made.
        if (const std::error_code error = SyncFolder(ParentOf(*it))) {
            RemoveCreatedFolders(created);
            created.clear();
            return error;
        }
    }
    return {};
}

void RemoveCreatedFolders(const std::vector<std::filesystem::path>& created) {
    // rmdir fails on a folder that is not empty, so a folder that gained content stays; errors are
    // ignored.
    for (auto it = created.rbegin(); it != created.rend(); ++it) ::rmdir(it->c_str());
}

bool IsUnfinishedRecordFile(const std::filesystem::path& name) {
    const std::string text = name.filename().string();
    // The name must be longer than the suffix, so ".zx-unfinished" alone does not match.
    return text.size() > kUnfinishedSuffix.size() && text.front() == '.' && text.ends_with(kUnfinishedSuffix);
}

}  // namespace zx
