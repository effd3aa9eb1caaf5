#pragma once
// A small file system of the test's own (tmpfs) that can be filled to the last byte and given
// room again: a disk that really fills, with the system's own "No space left on device", and
// never the machine's own disk. Mounting needs the right to mount (root, as in CI); where the
// system refuses, mounted() is false and why() says so, for a GTEST_SKIP.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace redrun::testing {

class SmallDisk {
public:
    explicit SmallDisk(const std::string& name, std::size_t bytes = 2u << 20) {
        // The process id too: other checkouts on the machine run the same tests at once.
        root_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directories(root_, ec);
        std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", root_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = std::string("a tmpfs cannot be mounted here (") + std::strerror(errno) +
                   "): a full disk needs the right to mount";
            std::filesystem::remove(root_, ec);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(root_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& root() const { return root_; }

    // Takes every free byte; true when the disk then refused a write for want of space.
    bool fill() {
        int fd = ::open((root_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return false;
        std::vector<char> block(64 * 1024, 'x');
        bool full = false;
        for (;;) {
            ssize_t wrote = ::write(fd, block.data(), block.size());
            if (wrote > 0) continue;
            full = wrote < 0 && errno == ENOSPC;
            break;
        }
        ::close(fd);
        return full;
    }
    // The space is back.
    void makeRoom() {
        std::error_code ec;
        std::filesystem::remove(root_ / "filler", ec);
    }

private:
    std::filesystem::path root_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace redrun::testing
