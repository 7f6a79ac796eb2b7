// SPDX-License-Identifier: MIT
// A private Xvfb server for one test process, so real-window tests run side by side.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class VirtualXServer {
public:
    // Starts Xvfb on a free display and points DISPLAY at it: one screen of this size and depth
    // ("WxHxD"), with these options after the usual ones.
    explicit VirtualXServer(const std::string& screen = "1280x1024x24",
                            const std::vector<std::string>& options = {});
    ~VirtualXServer();
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;
    VirtualXServer(VirtualXServer&&) = delete;
    VirtualXServer& operator=(VirtualXServer&&) = delete;

    [[nodiscard]] const std::string& Display() const { return display_; }
    [[nodiscard]] pid_t Pid() const { return pid_; }
    // Kills the server, as when the X server goes away under its clients.
    void Kill();

private:
    pid_t pid_ = -1;
    std::string display_;
};
