// Files for the tests: whole files as bytes, a working directory of a test's
// own, and a file in the working directory removed when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The file's bytes; throws std::runtime_error when it cannot be read, so a
// missing fixture fails the test that needs it instead of reading as empty.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
// Writes the bytes, making the folders on the way.
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A fresh empty folder under the temp directory, made the working directory
// for the object's life, so the scenes' relative paths find only what the
// test puts there. The previous directory is restored and the folder removed.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory();
    ~TemporaryWorkingDirectory();
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_, path_;
};

// A file in the working folder for one test, removed when the test ends,
// passed or not.
struct ScratchFile {
    explicit ScratchFile(const char* name);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    std::string Text() const;
    std::string path;
};
