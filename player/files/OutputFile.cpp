#include "player/files/OutputFile.h"

#include <windows.h>

#include <algorithm>

#include "player/report/Report.h"

namespace player::files {
namespace {

// A file as the system knows it, whatever path leads to it.
struct Identity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const Identity& other) const {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
};

// False if there is no such file (or folder: opened for its attributes alone).
bool IdentityOf(const std::string& path, Identity& identity) {
    const DWORD anyone = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, anyone, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (known) identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return known;
}

std::string ExistsAndIsKept(const std::string& path) { return path + " exists and is kept: --overwrite replaces it"; }

std::string CannotWrite(const std::string& path, DWORD code) {
    return "cannot write " + path + ": " + Win32ErrorText(code);
}

}  // namespace

void Inputs::Add(const std::string& option, const std::string& path) { inputs_.push_back({option, path}); }

std::string Inputs::SameFileAs(const std::string& path) const {
    Identity target;
    if (!IdentityOf(path, target)) return "";
    for (const Input& input : inputs_) {
        Identity read;
        if (IdentityOf(input.path, read) && read == target) return input.option + " " + input.path;
    }
    return "";
}

std::string UnfinishedPath(const std::string& path) { return path + ".partial"; }

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, const WriteRules& rules, std::string& error) {
    Abandon();
    path_ = path;
    unfinished_ = UnfinishedPath(path);
    rules_ = rules;
    written_ = 0;
    DWORD found = GetFileAttributesA(path.c_str());
    targetExisted_ = found != INVALID_FILE_ATTRIBUTES;
    if (targetExisted_ && (found & FILE_ATTRIBUTE_DIRECTORY)) {
        error = path + " is a folder: name a file to write";
        return false;
    }
    std::string input = rules.inputs.SameFileAs(path);
    if (!input.empty()) {
        error = path + " is read by this run (" + input + ") and is kept: name another file to write";
        return false;
    }
    if (targetExisted_ && rules.existing == Existing::Keep) {
        error = ExistsAndIsKept(path);
        return false;
    }
    // Shared for reading, so that a kept file can be watched as it grows, and
    // for deleting, so that it can be renamed while still open. A file marked
    // for deletion needs the right to delete, which readers would then have
    // to share: only that one asks for it.
    DWORD access = GENERIC_WRITE | (rules.unfinished == Unfinished::Removed ? DELETE : 0);
    HANDLE file = CreateFileA(unfinished_.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
            error = unfinished_ + " is left unfinished (by another run writing it, or by one that never ended) and "
                                  "is kept: move it away to write " + path;
        else
            error = CannotWrite(path, code);
        return false;
    }
    handle_ = file;
    // The system deletes a file so marked when its last handle closes, also
    // when the program is killed: nothing unfinished outlives it.
    if (rules.unfinished == Unfinished::Removed && !MarkForDeletion(true))
        return Failed(CannotWrite(path, GetLastError()), error);
    return true;
}

bool OutputFile::Write(const void* bytes, size_t size, std::string& error) {
    if (!handle_) {
        error = path_ + " is not open for writing";
        return false;
    }
    const char* at = static_cast<const char*>(bytes);
    for (size_t left = size; left > 0;) {
        DWORD done = 0;
        BOOL wrote = WriteFile(handle_, at, static_cast<DWORD>(std::min<size_t>(left, 1u << 24)), &done, nullptr);
        if (!wrote || done == 0) {
            DWORD code = wrote ? ERROR_WRITE_FAULT : GetLastError();
            // What the failed write left of itself is cut off: a kept file ends on a whole write.
            LARGE_INTEGER end;
            end.QuadPart = static_cast<LONGLONG>(written_);
            if (SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN)) SetEndOfFile(handle_);
            return Failed(CannotWrite(path_, code), error);
        }
        at += done;
        left -= done;
    }
    written_ += size;
    return true;
}

bool OutputFile::Commit(std::string& error) {
    if (!handle_) {
        error = path_ + " is not open for writing";
        return false;
    }
    if (!FlushFileBuffers(handle_)) return Failed(CannotWrite(path_, GetLastError()), error);
    // Unmarked just before the rename, which would carry the mark to the
    // target's name; a kill between the two calls leaves the unfinished file.
    if (rules_.unfinished == Unfinished::Removed && !MarkForDeletion(false))
        return Failed(CannotWrite(path_, GetLastError()), error);
    // Without Replace an existing file is refused here too: one that appeared since Open.
    DWORD flags = MOVEFILE_WRITE_THROUGH | (rules_.existing == Existing::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExA(unfinished_.c_str(), path_.c_str(), flags)) {
        DWORD code = GetLastError();
        targetExisted_ = targetExisted_ || code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
        return Failed(code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS
                          ? ExistsAndIsKept(path_)
                          : "cannot name the file " + path_ + ": " + Win32ErrorText(code),
                      error);
    }
    CloseHandle(handle_);
    handle_ = nullptr;
    return true;
}

void OutputFile::Abandon() {
    if (!handle_) return;
    // Marked again, in case a failed commit had taken the mark off.
    bool removed = rules_.unfinished == Unfinished::Removed && MarkForDeletion(true);
    CloseHandle(handle_);
    handle_ = nullptr;
    if (rules_.unfinished == Unfinished::Removed && !removed) DeleteFileA(unfinished_.c_str());
}

bool OutputFile::Failed(const std::string& what, std::string& error) {
    if (rules_.unfinished == Unfinished::Kept)
        error = what + "; what was written is kept in " + unfinished_;
    else
        error = what + (targetExisted_ ? "; the file there is kept as it was" : "; nothing written");
    Abandon();
    return false;
}

bool OutputFile::MarkForDeletion(bool deleted) {
    FILE_DISPOSITION_INFO disposition = {deleted};
    return SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition, sizeof disposition);
}

bool CheckTarget(const std::string& path, const WriteRules& rules, std::string& error) {
    WriteRules probe = rules;
    probe.unfinished = Unfinished::Removed;
    OutputFile file;  // removed again as it goes
    return file.Open(path, probe, error);
}

bool WriteWholeFile(const std::string& path, const WriteRules& rules, const void* bytes, size_t size,
                    std::string& error) {
    OutputFile file;
    return file.Open(path, rules, error) && file.Write(bytes, size, error) && file.Commit(error);
}

}  // namespace player::files
