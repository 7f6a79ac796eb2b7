// SPDX-License-Identifier: MIT
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

ScratchFolder::ScratchFolder()
{
    std::string pattern = testing::TempDir() + "render-test-XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable copy with a
    // closing zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = name.data();
}

ScratchFolder::~ScratchFolder()
{
    // With an error code remove_all reports a failed removal here instead of throwing, which in a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> ScratchFolder::Names() const
{
    std::set<std::string> names;
    // Lists one level only: a subfolder appears by its name, without its contents.
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool TakesUnnamedFiles(const ScratchFolder& folder)
{
    // O_TMPFILE takes the folder's path and needs write access. The file has no name, so closing
    // it removes it.
    const int fd = open(folder.Path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is in the file on
    // return.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
