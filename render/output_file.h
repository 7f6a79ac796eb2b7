// SPDX-License-Identifier: MIT
// A file that appears whole or not at all: bytes go to a temporary file beside the target, which
// takes the target's name only once everything is written and on the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

// A file could not be made, written or put in place; what() names the file and the reason.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OutputFile {
public:
    // Creates the temporary file in the target's folder. Throws OutputError when the target is
    // there and is not a regular file, or the folder takes no new file.
    [[nodiscard]] static OutputFile Beside(const std::filesystem::path& target);

    // Takes over fd, open for writing on temporary, which a failure removes.
    OutputFile(std::filesystem::path target, std::filesystem::path temporary, int fd);
    // Removes the temporary file unless Commit() has put it in place.
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Throws OutputError, as when the disk is full.
    void Write(std::span<const std::uint8_t> bytes);
    // Flushes to the disk, closes and renames onto the target. Throws OutputError.
    void Commit();

    [[nodiscard]] const std::filesystem::path& Temporary() const { return temporary_; }

private:
    [[noreturn]] void Fail(const std::string& what) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_;
    bool committed_ = false;
};
