/*
 * Reads and writes whole files in binary mode and ties temporary folders and files to the life of
 * an object. The constructors clear leftovers before a test uses the name, and the destructors
 * remove what the test made.
 */
#include "testsupport/Files.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // A bare file name has no parent, and there is no folder to create for it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TemporaryWorkingDirectory::TemporaryWorkingDirectory() : previous_(std::filesystem::current_path()) {
    static int made = 0;
    // The process id separates test programs running at once, the counter separates folders within
    // one process.
    const std::string name = "glintwheel-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
    std::error_code ignored;
    // Leaves the folder first, since Windows does not remove a process's current directory. The
    // error codes keep the destructor from throwing.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

ScratchFile::ScratchFile(const char* name) : path(name) { std::remove(name); }

ScratchFile::~ScratchFile() { std::remove(path.c_str()); }

std::string ScratchFile::Text() const {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}
