/*
 * Keeps the stored snapshots in memory and mirrors them in a text file, one line for each filled
 * slot. Load turns each line's parameter names into row indexes and checks every value against its
 * row's range. Store fills a slot and then rewrites the whole file from memory through Text, so a
 * line that Load skipped is not carried over by the next successful store. Paths meant for the
 * user's eyes pass through PathAsFound, while reading and writing use the path as given.
 */
#include "player/panel/Snapshots.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <sstream>

#include "player/files/OutputFile.h"
#include "player/report/Report.h"
#include "player/song/Song.h"

namespace player {
namespace {

const char kHeader[] =
    "# The Glintwheel player's snapshots: Shift+F1 to Shift+F8 store every value in force, F1 to F8 recall one.\n";

// Where the user finds the file `path`, which exists: under Wine its Unix
// path, through any symbolic link to where the file is (a play.sh session's
// settings folder links to the build's own Wine prefix, which outlives the
// session); on Windows the path itself.
std::string PathAsFound(const std::string& path) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    // Wine's kernel32 exports this function and Windows' does not, so a null pointer means the
    // path can be shown as it is.
    auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName) return path;
    wchar_t wide[4 * MAX_PATH] = {};
    DWORD length = 0;
    // Access 0 asks for no reading or writing, which is enough to query the name, and the share
    // flags let others keep the file open.
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        length = GetFinalPathNameByHandleW(file, wide, std::size(wide), FILE_NAME_NORMALIZED);
        CloseHandle(file);
    }
    const wchar_t* name = wide;
    // On success the length leaves out the closing null; a buffer too small returns the size
    // needed instead, hence the test against the buffer's size. In either failure the given path
    // is converted, with its links unresolved.
    if (length == 0 || length >= std::size(wide))
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, std::size(wide));
    else if (std::wcsncmp(wide, L"\\\\?\\", 4) == 0)
        name += 4;  // the final path's \\?\ before the drive
    // Wine allocates the name on the process heap and leaves it to the caller, so it is copied
    // before it is freed.
    char* unixName = unixFileName(name);
    if (!unixName) return path;
    std::string found = unixName;
    HeapFree(GetProcessHeap(), 0, unixName);
    return found;
}

// "F3" to slot 2; -1 for anything else.
int SlotNamed(const std::string& word) {
    // With eight slots the upper bound is '9': F8 gives 7, F9 gives -1, and F10 fails on its
    // length.
    if (word.size() != 2 || word[0] != 'F' || word[1] < '1' || word[1] >= '1' + Snapshots::kCount) return -1;
    return word[1] - '1';
}

}  // namespace

Snapshots::Snapshots(const std::vector<PanelRow>& rows, std::string path) : rows_(rows), path_(std::move(path)) {}

// A line counts whole or not at all: one bad pair drops its other values too, and the slot keeps
// what it had. When two good lines name the same slot, the later one wins. A line may name only
// some of the parameters.
bool Snapshots::Load(std::string& note) {
    std::ifstream file(path_);
    if (!file) return true;  // none stored yet
    std::vector<int> skipped;
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string slotWord;
        words >> slotWord;
        int slot = SlotNamed(slotWord);
        Snapshot snapshot;
        bool whole = slot >= 0;
        for (std::string pair; whole && words >> pair;) {
            size_t equals = pair.find('=');
            const PanelRow* row = nullptr;
            for (const PanelRow& candidate : rows_)
                if (equals != std::string::npos && pair.compare(0, equals, candidate.name) == 0 &&
                    equals == candidate.name.size() && candidate.kind != ControlKind::Trigger)
                    row = &candidate;
            std::optional<int32_t> value = HexNumber(equals == std::string::npos ? "" : pair.substr(equals + 1));
            // "Param1=03E8" looks up the row Param1 and the value 1000, which must lie within that
            // row's range. A word without an equals sign finds no row, so it fails here whatever
            // the value is.
            whole = row && value && *value >= row->minValue && *value <= row->maxValue;
            if (whole) snapshot.push_back({row->index, *value});
        }
        if (whole && !snapshot.empty())
            slots_[slot] = snapshot;
        else
            skipped.push_back(lineNumber);
    }
    if (skipped.empty()) return true;
    note = PathAsFound(path_) + ": line";
    note += skipped.size() > 1 ? "s " : " ";
    for (size_t i = 0; i < skipped.size(); ++i) note += (i ? ", " : "") + std::to_string(skipped[i]);
    note += skipped.size() > 1 ? " are not snapshots; skipped" : " is not a snapshot; skipped";
    return false;
}

bool Snapshots::Store(int slot, const std::vector<int32_t>& valuesInForce, std::string& error) {
    Snapshot snapshot;
    for (const PanelRow& row : rows_)
        if (row.kind != ControlKind::Trigger) snapshot.push_back({row.index, valuesInForce[row.index]});
    // The old snapshot is put back if the write fails, so that memory and file keep agreeing.
    std::optional<Snapshot> before = slots_[slot];
    slots_[slot] = snapshot;

    // The settings folder may not exist yet: its parent is the user's own.
    std::string folder = path_.substr(0, path_.find_last_of("\\/"));
    // A path without a separator comes back whole from substr, and then there is no folder to
    // create. The call also fails when the folder exists already, so its result is not looked at.
    if (folder != path_) CreateDirectoryA(folder.c_str(), nullptr);
    // The file is the snapshots' own: each store replaces it, whole.
    files::WriteRules rules;
    rules.existing = files::Existing::Replace;
    const std::string text = Text();
    if (files::WriteWholeFile(path_, rules, text.data(), text.size(), error)) return true;
    slots_[slot] = before;
    return false;
}

std::string Snapshots::ShownPath() const { return PathAsFound(path_); }

// Each value's index is used as a position in `rows_`, so the rows must stay in index order. A
// first slot holding Mode 1 at two digits gives "F1 Mode=01".
std::string Snapshots::Text() const {
    std::string text = kHeader;
    for (int slot = 0; slot < kCount; ++slot) {
        if (!slots_[slot]) continue;
        text += "F" + std::to_string(slot + 1);
        for (const Value& value : *slots_[slot])
            text += " " + rows_[value.index].name + "=" + FormatValue(value.value, rows_[value.index].digits);
        text += "\n";
    }
    return text;
}

std::string DefaultSnapshotsPath(std::string& error) {
    char folder[MAX_PATH] = {};
    HRESULT found = SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (FAILED(found)) {
        error = "Windows names no settings folder for the snapshots: " + HresultText(found);
        return "";
    }
    return std::string(folder) + "\\Glintwheel\\snapshots.txt";
}

}  // namespace player
