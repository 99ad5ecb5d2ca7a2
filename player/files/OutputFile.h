// Every file the player writes goes through an OutputFile: it grows under an
// unfinished name beside its target (NAME.partial, in the same folder, so
// that the last step is a rename on one volume), is flushed to the disk, and
// only then takes the target's name in one step. A target is never half
// written: a full disk, a failure or a program killed mid-write leaves the
// file that was there whole, and the unfinished file goes with the failure.
//
//   files::OutputFile file;
//   if (!file.Open("take.song", rules, error)) ...  // refused: nothing written
//   if (!file.Write(text, error)) ...               // the old take.song as it was
//   if (!file.Commit(error)) ...                    // now under its name
//
// Every failure is told in `error` with the file's name and the system's
// own reason ("There is not enough space on the disk. (error 112)").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace player::files {

// What a write does to a file already under the target's name.
enum class Existing {
    Keep,     // refuses it: "F exists and is kept: --overwrite replaces it"
    Replace,  // replaces it, once the new file is whole
};

// What becomes of the unfinished file when writing fails or the program dies.
enum class Unfinished {
    // Removed: the target is whole or absent. The file is marked for deletion
    // as it is made, so that even a killed program leaves nothing behind.
    Removed,
    // Kept under its unfinished name with every whole write before, and never
    // renamed over the target: for a recording, whose ticks are worth keeping.
    Kept,
};

// The files a run reads, which none of its outputs may replace. They are
// compared by identity (the volume and the file's index on it), so that
// another path to an input, another case of its name or a link is caught.
class Inputs {
public:
    // `option` says where the run was given it: "--song".
    void Add(const std::string& option, const std::string& path);
    // "--song v.bmx" for the input that is the same file as `path`; empty if none is.
    std::string SameFileAs(const std::string& path) const;

private:
    struct Input {
        std::string option;
        std::string path;
    };
    std::vector<Input> inputs_;
};

struct WriteRules {
    Existing existing = Existing::Keep;
    Inputs inputs;
    Unfinished unfinished = Unfinished::Removed;
};

// "take.song.partial": the name a file has while it is written.
std::string UnfinishedPath(const std::string& path);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // a file not committed is given up, as after a failure
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the unfinished file. Refused, with nothing written: a folder,
    // one of the run's inputs, an existing file unless Replace, an unfinished
    // file already there (a run writing it, or one that never ended), a
    // folder that does not exist or takes no files.
    bool Open(const std::string& path, const WriteRules& rules, std::string& error);
    // Writes all of `bytes` or fails; after a failure the file holds the
    // writes before it (Kept) or is gone (Removed), and takes no more.
    bool Write(const void* bytes, size_t size, std::string& error);
    bool Write(const std::string& text, std::string& error) { return Write(text.data(), text.size(), error); }
    // Flushes the file to the disk and gives it the target's name.
    bool Commit(std::string& error);
    // Gives the file up unwritten: removed, or kept under its unfinished name.
    void Abandon();

    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    // `what` failed: said in `error` with what became of the file, which is given up.
    bool Failed(const std::string& what, std::string& error);
    bool MarkForDeletion(bool deleted);

    void* handle_ = nullptr;  // the unfinished file's, while open
    std::string path_;
    std::string unfinished_;
    WriteRules rules_;
    bool targetExisted_ = false;
    uint64_t written_ = 0;
};

// Whether `path` could be written as Open would have it, writing nothing:
// its unfinished file is made and removed again to see that the folder takes it.
bool CheckTarget(const std::string& path, const WriteRules& rules, std::string& error);

// Open, Write and Commit: a whole file of `bytes`.
bool WriteWholeFile(const std::string& path, const WriteRules& rules, const void* bytes, size_t size,
                    std::string& error);

}  // namespace player::files
