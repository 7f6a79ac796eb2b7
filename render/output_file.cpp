// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

std::string Reason(int error)
{
    return std::strerror(error); // NOLINT(concurrency-mt-unsafe): the program has one thread
}

void RequireRegularOrAbsent(const std::filesystem::path& target)
{
    struct stat status {};
    if (stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        throw OutputError("cannot write " + Quoted(target) + ": it is there and not a file");
    }
}

} // namespace

OutputFile OutputFile::Beside(const std::filesystem::path& target)
{
    RequireRegularOrAbsent(target);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // Hidden, and named after the target, so that a leftover says where it came from.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        const int error = errno;
        throw OutputError("cannot create a file in " + Quoted(folder) + " for " + Quoted(target) +
                          ": " + Reason(error));
    }
    // mkstemp makes it private; the picture is as readable as any file the user makes.
    const mode_t mask = umask(0);
    umask(mask);
    (void)fchmod(fd, 0666 & ~mask);
    return {target, name.data(), fd};
}

OutputFile::OutputFile(std::filesystem::path target, std::filesystem::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd)
{}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)), committed_(std::exchange(other.committed_, true))
{}

OutputFile::~OutputFile()
{
    if (fd_ >= 0) {
        (void)close(fd_);
    }
    if (!committed_) {
        (void)unlink(temporary_.c_str());
    }
}

void OutputFile::Fail(const std::string& what) const
{
    const int error = errno;
    throw OutputError("cannot " + what + " " + Quoted(target_) + ": " + Reason(error));
}

void OutputFile::Write(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            Fail("write");
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void OutputFile::Commit()
{
    if (fsync(fd_) != 0) {
        Fail("write");
    }
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0) {
        Fail("write");
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail("put in place");
    }
    committed_ = true;
}
