// SPDX-License-Identifier: MIT
#include "text_file.h"

#include <fstream>
#include <iterator>

// Copies the file byte for byte: binary mode keeps line ends, and streambuf iterators skip no
// whitespace.
std::string ReadTextFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
