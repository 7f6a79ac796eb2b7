// SPDX-License-Identifier: MIT
#include "toolkit/save_dialog.h"

#include "toolkit/application.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"

namespace toolkit {

namespace {

// Empty parts are kept, so there is always one part more than there are separators: "a||b" gives
// "a", "" and "b". The parts are views into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string_view::npos ? next : next - at));
        if (next == std::string_view::npos) {
            return parts;
        }
        at = next + 1;
    }
}

// Whether the last part of a path has a dot that starts an extension (not a leading one).
bool HasExtension(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

} // namespace

// "Text|*.txt;*.md|All|*" gives two entries, the first with two patterns. An empty filter gives
// none; spaces are not trimmed.
std::vector<FileFilter> ParseFileFilter(std::string_view filter)
{
    std::vector<FileFilter> filters;
    if (filter.empty()) {
        return filters;
    }
    const std::vector<std::string_view> parts = Split(filter, '|');
    // A trailing '|' counts as well: "Text|*.txt|" splits into three parts and is refused.
    if (parts.size() % 2 != 0) {
        throw Exception("file filter: '" + std::string(parts.back()) +
                        "' has no patterns after it (name|patterns, each a pair)");
    }
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        FileFilter entry{std::string(parts[i]), {}};
        if (entry.name.empty()) {
            throw Exception("file filter: entry " + std::to_string(i / 2 + 1) + " has no name");
        }
        for (const std::string_view pattern : Split(parts[i + 1], ';')) {
            if (pattern.empty()) {
                throw Exception("file filter: an empty pattern for '" + entry.name + "'");
            }
            entry.patterns.emplace_back(pattern);
        }
        filters.push_back(std::move(entry));
    }
    return filters;
}

void TSaveDialog::SetFilter(std::string filter)
{
    (void)ParseFileFilter(filter);
    // Stored only after parsing succeeded, so a malformed filter throws and the previous one
    // stays.
    filter_ = std::move(filter);
}

void TSaveDialog::SetDefaultExt(std::string ext)
{
    // Execute adds the dot itself, so ".txt" and "txt" must be stored alike.
    if (ext.starts_with('.')) {
        ext.erase(0, 1);
    }
    defaultExt_ = std::move(ext);
}

// False means no dialog is available or nothing was chosen; fileName_ then keeps its value.
// Without a TForm as owner, the global Application supplies the widgets and the request carries a
// null peer.
bool TSaveDialog::Execute()
{
    auto* form = dynamic_cast<TForm*>(Owner());
    WidgetSet& widgets = form != nullptr ? form->Application().Widgets() : Application->Widgets();
    if (!widgets.HasSaveDialog()) {
        return false;
    }
    const SaveDialogRequest request{title_, ParseFileFilter(filter_), defaultExt_, fileName_,
                                    form != nullptr ? form->Peer() : nullptr};
    std::optional<std::string> chosen = widgets.RunSaveDialog(request);
    if (!chosen || chosen->empty()) {
        return false;
    }
    // With "txt" as default, "notes" and "v1.2/notes" get ".txt", while "notes.md" stays as it is.
    if (!defaultExt_.empty() && !HasExtension(*chosen)) {
        *chosen += "." + defaultExt_;
    }
    fileName_ = std::move(*chosen);
    return true;
}

} // namespace toolkit
