// A file in the working folder for one test, removed when the test ends,
// passed or not.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace player {

struct ScratchFile {
    explicit ScratchFile(const char* name) : path(name) { std::remove(name); }
    ~ScratchFile() { std::remove(path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    std::string Text() const {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string path;
};

}  // namespace player
