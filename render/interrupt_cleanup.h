// SPDX-License-Identifier: MIT
// A render stopped by a signal (Ctrl+C, kill, a closed terminal) removes its temporary file before
// it ends as the signal would have ended it.
#pragma once

#include <filesystem>

// From now on SIGINT, SIGTERM and SIGHUP remove path. One path at a time: the latest wins.
void RemoveOnInterrupt(const std::filesystem::path& path);

// The path is no longer the render's to remove: it has been renamed or removed.
void ForgetOnInterrupt();
