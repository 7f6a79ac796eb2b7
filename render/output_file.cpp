// SPDX-License-Identifier: MIT
#include "output_file.h"

#include "interrupt_cleanup.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// What Beside's helpers return for a folder that makes no unnamed files.
constexpr int kNoUnnamedFiles = -2;

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

std::string Reason(int error)
{
    // NOLINTNEXTLINE(concurrency-mt-unsafe): only the render's own thread makes, writes and puts
    // the file in place; the pool's threads draw and compress, and never ask for an error's text.
    return std::strerror(error);
}

[[noreturn]] void Refuse(const std::filesystem::path& target, int error)
{
    throw OutputError("cannot write " + Quoted(target) + ": " + Reason(error));
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? "." : folder;
}

// The path that a write through the target's symbolic links lands on: the file the last link
// names, which for a dangling link is yet to be made. Each link's text is read from its folder.
std::filesystem::path Destination(const std::filesystem::path& target)
{
    constexpr int kMostLinks = 40; // as many as the kernel follows in one path
    std::filesystem::path current = target;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current; // what is wrong with a path that is not there, making the file says
        }
        if (links == kMostLinks) {
            Refuse(target, ELOOP);
        }
        std::array<char, PATH_MAX> text{};
        const ssize_t size = readlink(current.c_str(), text.data(), text.size());
        if (size < 0) {
            Refuse(target, errno);
        }
        if (static_cast<std::size_t>(size) == text.size()) {
            Refuse(target, ENAMETOOLONG);
        }
        const std::filesystem::path next(std::string(text.data(), static_cast<std::size_t>(size)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
}

struct OldFile {
    bool present = false;
    struct stat status {};
};

// The file that the picture replaces, if there is one, which the user must be allowed to write:
// the folder may let the render replace a file that "> target" would refuse to touch.
OldFile Inspect(const std::filesystem::path& target, const std::filesystem::path& destination)
{
    OldFile old;
    if (stat(destination.c_str(), &old.status) != 0) {
        return {};
    }
    if (!S_ISREG(old.status.st_mode)) {
        throw OutputError("cannot write " + Quoted(target) + ": it is there and not a file");
    }
    if (access(destination.c_str(), W_OK) != 0) {
        Refuse(target, errno);
    }
    old.present = true;
    return old;
}

// The longest name the folder takes; 0 where it does not say.
std::size_t LongestName(const std::filesystem::path& folder)
{
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : 0;
}

// A name of the longest the folder takes fails after the whole picture is drawn otherwise.
void RequireName(const std::filesystem::path& target, const std::filesystem::path& destination)
{
    const std::string name = destination.filename().string();
    if (name.empty()) {
        Refuse(target, EISDIR); // "OUT/" names a folder, as a shell would say
    }
    const std::size_t longest = LongestName(FolderOf(destination));
    if (destination.native().size() >= PATH_MAX || (longest > 0 && name.size() > longest)) {
        Refuse(target, ENAMETOOLONG);
    }
}

// The letters that mkostemp, or FillRandomLetters, makes random.
constexpr std::string_view kRandomLetters = "XXXXXX";

// ".NAME.XXXXXX" in the destination's folder: hidden, and named after the destination so that a
// leftover says where it came from, with NAME cut short (never inside a UTF-8 character) where
// the whole would be longer than the folder takes.
std::string TemporaryPattern(const std::filesystem::path& destination)
{
    const std::string name = destination.filename().string();
    const std::size_t around = 2 + kRandomLetters.size(); // the two dots
    const std::size_t longest = LongestName(FolderOf(destination));
    std::size_t keep = longest > around ? std::min(name.size(), longest - around) : name.size();
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0U) == 0x80U) {
        --keep;
    }
    return (FolderOf(destination) /
            ("." + name.substr(0, keep) + "." + std::string(kRandomLetters)))
        .string();
}

// Replaces the pattern's closing XXXXXX with random letters and digits.
void FillRandomLetters(std::string& pattern)
{
    constexpr std::string_view kSymbols =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, kRandomLetters.size()> bytes{};
    if (getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) !=
        static_cast<ssize_t>(bytes.size())) {
        // No entropy yet (early boot): the clock and a count still differ from try to try.
        static unsigned long long count = 0;
        auto seed = static_cast<unsigned long long>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (++count * 0x9E3779B97F4A7C15ULL) ^ static_cast<unsigned long long>(getpid());
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(seed);
            seed = seed >> 8U | seed << 56U;
        }
    }
    const std::size_t start = pattern.size() - kRandomLetters.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        pattern[start + i] = kSymbols[bytes[i] % kSymbols.size()];
    }
}

// The unnamed file gets its name through /proc, which any user may use (AT_EMPTY_PATH needs a
// privilege).
std::string ProcPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed file in folder; kNoUnnamedFiles where the file system or the kernel makes none, or
// it could not be named later; -1 with errno for any other failure.
int OpenUnnamed(const std::filesystem::path& folder)
{
#ifdef O_TMPFILE
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if (access(ProcPath(fd).c_str(), F_OK) == 0) {
            return fd;
        }
        (void)close(fd);
        return kNoUnnamedFiles;
    }
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? kNoUnnamedFiles : -1;
#else
    (void)folder;
    return kNoUnnamedFiles;
#endif
}

// A named temporary file, whose removal the signals that end the program are armed with before
// any of them can come in between; -1 with errno on failure.
int OpenNamed(std::string& pattern)
{
    const SignalsHeld held;
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
        RemoveOnInterrupt(pattern);
    }
    return fd;
}

// The replaced file's permissions, and its owner and group where the user may give them (root;
// a group the user is in), as "> target" would keep them. Set-id bits go, as a write drops them.
// A new file is as readable as any file the user makes (an unnamed one is already).
void SetPermissions(int fd, const OldFile& old, bool named)
{
    if (!old.present) {
        if (named) {
            const mode_t mask = umask(0);
            umask(mask);
            (void)fchmod(fd, 0666 & ~mask);
        }
        return;
    }
    struct stat now {};
    if (fstat(fd, &now) == 0 &&
        (now.st_uid != old.status.st_uid || now.st_gid != old.status.st_gid) &&
        fchown(fd, old.status.st_uid, old.status.st_gid) != 0) {
        // Only root gives a file away; the group alone may still be given back. Fortified, the C
        // library will not have the result thrown away with a cast.
        [[maybe_unused]] const int groupOnly =
            fchown(fd, static_cast<uid_t>(-1), old.status.st_gid);
    }
    (void)fchmod(fd, old.status.st_mode & 0777U);
}

} // namespace

OutputFile OutputFile::Beside(const std::filesystem::path& target, TemporaryName name)
{
    std::filesystem::path destination = Destination(target);
    const OldFile old = Inspect(target, destination);
    RequireName(target, destination);
    const std::filesystem::path folder = FolderOf(destination);
    const auto cannotCreate = [&](int error) {
        return OutputError("cannot create a file in " + Quoted(folder) + " for " + Quoted(target) +
                           ": " + Reason(error));
    };
    int fd = name == TemporaryName::WhereNeeded ? OpenUnnamed(folder) : kNoUnnamedFiles;
    if (fd == -1) {
        throw cannotCreate(errno);
    }
    std::string temporary;
    if (fd == kNoUnnamedFiles) {
        temporary = TemporaryPattern(destination);
        fd = OpenNamed(temporary);
        if (fd < 0) {
            throw cannotCreate(errno);
        }
    }
    SetPermissions(fd, old, !temporary.empty());
    return {target, std::move(destination), temporary, fd};
}

OutputFile::OutputFile(const std::filesystem::path& target, std::filesystem::path temporary, int fd)
    : OutputFile(target, target, std::move(temporary), fd)
{}

OutputFile::OutputFile(std::filesystem::path target, std::filesystem::path destination,
                       std::filesystem::path temporary, int fd)
    : target_(std::move(target)), destination_(std::move(destination)),
      temporary_(std::move(temporary)), fd_(fd)
{}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)), destination_(std::move(other.destination_)),
      temporary_(std::move(other.temporary_)), fd_(std::exchange(other.fd_, -1)),
      committed_(std::exchange(other.committed_, true)), standardOutput_(other.standardOutput_)
{}

OutputFile OutputFile::StandardOutput()
{
    if (isatty(STDOUT_FILENO) == 1) {
        throw OutputError("will not write a PNG file to a terminal: redirect standard output, or "
                          "name a file");
    }
    OutputFile file("standard output", "standard output", {}, STDOUT_FILENO);
    file.standardOutput_ = true;
    return file;
}

OutputFile::~OutputFile()
{
    if (standardOutput_) {
        return;
    }
    if (fd_ >= 0) {
        (void)close(fd_); // an unnamed file is gone with its last descriptor
    }
    if (!committed_ && !temporary_.empty()) {
        const SignalsHeld held;
        (void)unlink(temporary_.c_str());
        ForgetOnInterrupt();
    }
}

void OutputFile::Fail(const std::string& what) const
{
    const int error = errno;
    throw OutputError("cannot " + what + " " +
                      (standardOutput_ ? target_.string() : Quoted(target_)) + ": " +
                      Reason(error));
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
    if (standardOutput_) {
        committed_ = true;
        return;
    }
    if (fsync(fd_) != 0) {
        Fail("write");
    }
    if (temporary_.empty()) {
        LinkInPlace();
        committed_ = true;
        // In place and on the disk: what close says now changes nothing.
        (void)close(std::exchange(fd_, -1));
        return;
    }
    if (close(std::exchange(fd_, -1)) != 0) {
        Fail("write");
    }
    const SignalsHeld held;
    if (rename(temporary_.c_str(), destination_.c_str()) != 0) {
        Fail("put in place");
    }
    ForgetOnInterrupt();
    committed_ = true;
}

void OutputFile::LinkInPlace()
{
    const std::string unnamed = ProcPath(fd_);
    if (linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, destination_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return;
    }
    if (errno != EEXIST) {
        Fail("put in place");
    }
    // A link never replaces a file, and the replace has to be atomic: the file takes a free name
    // beside the old one, which rename puts in its place. With every signal held nothing but
    // SIGKILL (or the power) can come between the two and leave that name behind.
    const SignalsHeld held;
    std::string name = TemporaryPattern(destination_);
    constexpr int kTries = 100;
    for (int tries = 1;; ++tries) {
        FillRandomLetters(name);
        if (linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            break;
        }
        if (errno != EEXIST || tries == kTries) {
            Fail("put in place");
        }
    }
    if (rename(name.c_str(), destination_.c_str()) != 0) {
        const int error = errno;
        (void)unlink(name.c_str());
        errno = error;
        Fail("put in place");
    }
}
