// SPDX-License-Identifier: MIT
// A log or report file a test reads whole, to show or to search.
#pragma once

#include <filesystem>
#include <string>

// The file's bytes; empty when it cannot be read.
[[nodiscard]] std::string ReadTextFile(const std::filesystem::path& path);
