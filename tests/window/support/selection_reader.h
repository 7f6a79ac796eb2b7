// SPDX-License-Identifier: MIT
// A plain X client that pastes: asks a selection's owner to convert it to a target and reads the
// answer from a property of its own window, in one piece or in many (INCR), as any client
// reading the clipboard does.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay; // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): Xlib's name

struct SelectionData {
    std::string type; // the name of the property's type
    int format = 8;   // 8, 16 or 32 bits an item
    // Format 8: the bytes; 16 and 32: each item, as Xlib hands them (a long each for 32).
    std::vector<std::uint8_t> bytes;
    std::vector<unsigned long> items;
    bool incremental = false; // sent in pieces
    int pieces = 0;           // how many, when sent in pieces
};

class SelectionReader {
public:
    // Connects to the display that DISPLAY names; throws std::runtime_error when it cannot.
    SelectionReader();
    ~SelectionReader();
    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;
    SelectionReader(SelectionReader&&) = delete;
    SelectionReader& operator=(SelectionReader&&) = delete;

    // Waits until some client owns the selection; false when none does by the timeout.
    [[nodiscard]] bool WaitForOwner(const char* selection, std::chrono::milliseconds timeout) const;
    // The selection converted to target: nullopt when the owner refuses, or there is none.
    // Throws std::runtime_error when the owner does not answer, or stops sending pieces, within
    // the timeout.
    [[nodiscard]] std::optional<SelectionData> Convert(const char* selection, const char* target,
                                                       std::chrono::milliseconds timeout);
    // The names of the targets that the owner offers (its TARGETS); empty when it names none.
    [[nodiscard]] std::vector<std::string> Targets(const char* selection,
                                                   std::chrono::milliseconds timeout);
    // The largest request that the server takes, in bytes: larger answers come in pieces.
    [[nodiscard]] std::size_t MaxRequestBytes() const;

private:
    // The next event for this client; false when none comes before the deadline.
    [[nodiscard]] bool NextEvent(void* event, std::chrono::steady_clock::time_point deadline);
    // Reads and deletes the property; appends its data.
    void TakeProperty(SelectionData& data);

    _XDisplay* display_;
    unsigned long window_;
    unsigned long property_;
};
