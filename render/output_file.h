// SPDX-License-Identifier: MIT
// A file that appears whole or not at all. Where the file system allows, the bytes go to an
// unnamed file in the target's folder, which gets its name only once everything is written and on
// the disk, so that nothing, not even SIGKILL, can leave a partial file behind; elsewhere to a
// hidden temporary file beside the target, removed on failure and on the signals that end the
// program.
#pragma once

#include "toolkit/exceptions.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// A file could not be made, written or put in place; what() names the file and the reason.
class OutputError : public toolkit::Exception {
public:
    using Exception::Exception;
};

// How the file is held while it is written.
enum class TemporaryName {
    WhereNeeded, // unnamed where the file system makes unnamed files, else named
    Always,      // named, as on a file system without unnamed files
};

class OutputFile {
public:
    // Makes the file in the folder of the target, or of the file that the target, a symbolic
    // link, names, as a shell's "> target" would write there. Throws OutputError when that is there
    // and is not a regular file, when the user may not write it, when its name is too long, or
    // when the folder takes no new file.
    [[nodiscard]] static OutputFile Beside(const std::filesystem::path& target,
                                           TemporaryName name = TemporaryName::WhereNeeded);

    // Standard output, as it is: written as it comes, nothing to put in place. Throws OutputError
    // when it is a terminal, which a PNG would only garble.
    [[nodiscard]] static OutputFile StandardOutput();

    // Takes over fd, open for writing on temporary, a named file beside target that a failure
    // removes.
    OutputFile(const std::filesystem::path& target, std::filesystem::path temporary, int fd);
    // Removes the temporary file unless Commit() has put it in place.
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Throws OutputError, as when the disk is full or past the file-size limit.
    void Write(std::span<const std::uint8_t> bytes);
    // Flushes to the disk and puts the file in place of the target, atomically: the target is
    // either the old file or the new one, whole. Throws OutputError.
    void Commit();

    // The temporary file's name; empty for an unnamed file.
    [[nodiscard]] const std::filesystem::path& Temporary() const { return temporary_; }

private:
    OutputFile(std::filesystem::path target, std::filesystem::path destination,
               std::filesystem::path temporary, int fd);
    [[noreturn]] void Fail(const std::string& what) const;
    void LinkInPlace();

    std::filesystem::path target_;      // as the user named it, for messages
    std::filesystem::path destination_; // where the file goes: the target or what its link names
    std::filesystem::path temporary_;
    int fd_;
    bool committed_ = false;
    bool standardOutput_ = false; // fd_ is the process's, never closed here
};
