// SPDX-License-Identifier: MIT
// TSaveDialog: the platform's dialog that asks where to save a file. A back end without one says
// so (WidgetSet::HasSaveDialog), and Execute then answers false at once, so that the program can
// do without.
#pragma once

#include "toolkit/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// One entry of a dialog's list of file types: "PNG image" and its patterns {"*.png"}.
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
    bool operator==(const FileFilter&) const = default;
};

// Reads a filter as "PNG image|*.png|All files|*": name and patterns by turns, a pattern list
// separated by ';'. Throws Exception, naming the problem, when a name has no patterns or one is
// empty.
[[nodiscard]] std::vector<FileFilter> ParseFileFilter(std::string_view filter);

class TSaveDialog : public TComponent {
public:
    static constexpr std::string_view kClassName = "TSaveDialog";

    using TComponent::TComponent;

    [[nodiscard]] const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    [[nodiscard]] const std::string& Filter() const { return filter_; }
    // Throws Exception for a filter that ParseFileFilter refuses.
    void SetFilter(std::string filter);
    // Added to a name chosen without an extension; with or without its dot ("png", ".png").
    [[nodiscard]] const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(std::string ext);
    // The name offered; once Execute has answered true, the path chosen.
    [[nodiscard]] const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

    // Shows the dialog over the owner's window (when the owner is a form) and waits: true when
    // the user chose a file, false when they cancelled or there is no dialog.
    bool Execute();

private:
    std::string title_;
    std::string filter_;
    std::string defaultExt_;
    std::string fileName_;
};

} // namespace toolkit
