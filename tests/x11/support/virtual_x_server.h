// SPDX-License-Identifier: MIT
// A private Xvfb server for one test process, so real-window tests run side by side.
#pragma once

#include <string>
#include <sys/types.h>

class VirtualXServer {
public:
    // Starts Xvfb on a free display and points DISPLAY at it.
    VirtualXServer();
    ~VirtualXServer();
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;
    VirtualXServer(VirtualXServer&&) = delete;
    VirtualXServer& operator=(VirtualXServer&&) = delete;

    [[nodiscard]] const std::string& Display() const { return display_; }
    // Kills the server, as when the X server goes away under its clients.
    void Kill();

private:
    pid_t pid_ = -1;
    std::string display_;
};
