// SPDX-License-Identifier: MIT
#include "win32_save_dialog.h"

#include "toolkit/save_dialog.h"
#include "utf16.h"

#include <windows.h>

#include <shobjidl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace toolkit {

namespace {

// Runs the Windows save dialog and turns its outcome into a UTF-8 path, nothing, or a failure
// text. ShowFileSaveDialog calls Run, which creates the dialog, sets its options, file types and
// offered name, shows it modally and reads the result. Check turns a failed COM call into a
// ComFailure, which ends Run early and becomes the caller's failure text. Interfaces and the
// returned path sit in owning pointers, so an early exit releases them too.
struct TaskMemFree {
    void operator()(wchar_t* memory) const { CoTaskMemFree(memory); }
};

// unique_ptr skips its deleter for null, so Release needs no null test.
struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class Interface> using ComPtr = std::unique_ptr<Interface, Releaser>;

// What a COM call that failed answered, for the warning.
class ComFailure {
public:
    // Keeps the pointer, not a copy: what must outlive the exception, as the string literals
    // passed to Check do.
    ComFailure(const char* what, HRESULT result) : what_(what), result_(result) {}

    [[nodiscard]] std::string Text() const
    {
        // Ten characters and the terminator fit: 0x and eight hex digits.
        char code[16]{};
        (void)std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result_));
        return std::string("the save dialog failed: ") + what_ + " answered " + code;
    }

private:
    const char* what_;
    HRESULT result_;
};

void Check(HRESULT result, const char* what)
{
    if (FAILED(result)) {
        throw ComFailure(what, result);
    }
}

// The dialog's list of file types, as its strings, kept while the dialog uses them.
struct FileTypes {
    // The patterns *.png and *.jpg become the one string *.png;*.jpg.
    explicit FileTypes(const std::vector<FileFilter>& filters)
    {
        for (const FileFilter& filter : filters) {
            std::wstring joined;
            for (const std::string& pattern : filter.patterns) {
                joined += (joined.empty() ? L"" : L";") + Utf8ToUtf16(pattern);
            }
            names.push_back(Utf8ToUtf16(filter.name));
            patterns.push_back(std::move(joined));
        }
        // A second pass, because entries point into the strings: growing the vectors in the first
        // pass could move them and leave those pointers dangling.
        for (std::size_t i = 0; i < names.size(); ++i) {
            entries.push_back({names[i].c_str(), patterns[i].c_str()});
        }
    }

    std::vector<std::wstring> names;
    std::vector<std::wstring> patterns; // each filter's patterns joined by ';'
    std::vector<COMDLG_FILTERSPEC> entries;
};

// The name offered goes in the name box, its folder (made absolute) is where the dialog opens.
void Offer(IFileSaveDialog& dialog, const std::string& fileName)
{
    if (fileName.empty()) {
        return;
    }
    const std::filesystem::path offered(Utf8ToUtf16(fileName));
    // For shots\a.png the name box gets a.png, and the folder is shots under the current
    // directory.
    Check(dialog.SetFileName(offered.filename().c_str()), "SetFileName");
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(offered.parent_path(), error);
    IShellItem* item = nullptr;
    if (!error &&
        SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&item)))) {
        const ComPtr<IShellItem> owned(item);
        // A folder that has gone leaves the dialog where it would open anyway.
        (void)dialog.SetFolder(item);
    }
}

std::optional<std::string> Run(const SaveDialogRequest& request, HWND owner)
{
    IFileSaveDialog* made = nullptr;
    Check(
        CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&made)),
        "CoCreateInstance");
    const ComPtr<IFileSaveDialog> dialog(made);
    FILEOPENDIALOGOPTIONS options = 0;
    // Reads the default options first, so that the two flags are added to them rather than
    // replacing them.
    Check(dialog->GetOptions(&options), "GetOptions");
    Check(dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_OVERWRITEPROMPT), "SetOptions");
    Check(dialog->SetTitle(Utf8ToUtf16(request.title).c_str()), "SetTitle");
    // Lives until Run returns, so the strings outlast Show.
    const FileTypes types(request.filters);
    if (!types.entries.empty()) {
        Check(dialog->SetFileTypes(static_cast<UINT>(types.entries.size()), types.entries.data()),
              "SetFileTypes");
    }
    if (!request.defaultExt.empty()) {
        Check(dialog->SetDefaultExtension(Utf8ToUtf16(request.defaultExt).c_str()),
              "SetDefaultExtension");
    }
    Offer(*dialog, request.fileName);
    const HRESULT shown = dialog->Show(owner);
    // Cancelling is also a failed HRESULT, so it is tested before Check, which would report it as
    // an error.
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        return std::nullopt;
    }
    Check(shown, "Show");
    IShellItem* result = nullptr;
    Check(dialog->GetResult(&result), "GetResult");
    const ComPtr<IShellItem> item(result);
    PWSTR path = nullptr;
    Check(item->GetDisplayName(SIGDN_FILESYSPATH, &path), "GetDisplayName");
    // Frees the shell's buffer after the return value has been converted from it.
    const std::unique_ptr<wchar_t, TaskMemFree> owned(path);
    return Utf16ToUtf8(path);
}

} // namespace

std::optional<std::string> ShowFileSaveDialog(const SaveDialogRequest& request, HWND__* owner,
                                              std::string& failure)
{
    // Only ComFailure is caught; other exceptions reach the caller. A cancel leaves failure
    // untouched, which tells it from an error.
    try {
        return Run(request, owner);
    } catch (const ComFailure& error) {
        failure = error.Text();
        return std::nullopt;
    }
}

} // namespace toolkit
