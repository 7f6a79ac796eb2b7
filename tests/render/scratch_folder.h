// SPDX-License-Identifier: MIT
// A fresh folder for one test's files, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <set>
#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ScratchFolder(ScratchFolder&&) = delete;
    ScratchFolder& operator=(ScratchFolder&&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const
    {
        return path_ / name;
    }
    // The names in the folder, hidden ones included.
    [[nodiscard]] std::set<std::string> Names() const;

private:
    std::filesystem::path path_;
};

// Whether the folder's file system makes unnamed files (O_TMPFILE), which no death leaves behind.
[[nodiscard]] bool TakesUnnamedFiles(const ScratchFolder& folder);

void WriteText(const std::filesystem::path& path, const std::string& text);
[[nodiscard]] std::string ReadText(const std::filesystem::path& path);
