#include "engine/storage/folder_claim.h"

#include <cerrno>
#include <mutex>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine {

#ifndef _WIN32

struct FolderClaim::Lock {
    int fd = -1;
    ~Lock() { ::close(fd); }
};

namespace {

// The folders this process holds, told apart by their file identity whatever path names them.
struct Claimed {
    dev_t device;
    ino_t inode;
    pid_t owner;  // a forked child is another copy: it takes its own lock
    std::weak_ptr<const FolderClaim::Lock> lock;
};

std::mutex& claimedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Claimed>& claimed() {
    static std::vector<Claimed> folders;
    return folders;
}

}  // namespace

FolderClaim FolderClaim::claim(const std::filesystem::path& folder) {
    FolderClaim result;
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return result;
    auto lock = std::make_shared<Lock>();
    lock->fd = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return result;

    std::lock_guard guard(claimedMutex());
    auto& folders = claimed();
    std::erase_if(folders, [](const Claimed& c) { return c.lock.expired(); });
    const pid_t self = ::getpid();
    for (const Claimed& c : folders) {
        if (c.device != info.st_dev || c.inode != info.st_ino || c.owner != self) continue;
        if (auto held = c.lock.lock()) {
            result.state_ = State::Held;
            result.lock_ = std::move(held);
            return result;  // the new descriptor closes with `lock`
        }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        result.state_ = errno == EWOULDBLOCK ? State::Busy : State::Unchecked;
        return result;
    }
    folders.push_back({info.st_dev, info.st_ino, self, lock});
    result.state_ = State::Held;
    result.lock_ = std::move(lock);
    return result;
}

#else

struct FolderClaim::Lock {};

// Not locked here yet: a second copy shares the files, and SQLite keeps them consistent.
FolderClaim FolderClaim::claim(const std::filesystem::path&) {
    FolderClaim result;
    result.state_ = State::Unchecked;
    return result;
}

#endif

}  // namespace engine
