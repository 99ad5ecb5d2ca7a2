// The one unit that compiles stb_image_write.
#include <cerrno>
#include <cstring>

#include "player/capture/Capture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO  // written through std::FILE below, to report errno
#include <stb_image_write.h>

#include <cstdio>

namespace player {
namespace {

// The encoder's callback has no way to return a failure, so a short write shows up only in the
// stream's error flag, which WritePng reads afterwards.
void WriteToFile(void* context, void* data, int size) {
    auto* file = static_cast<std::FILE*>(context);
    std::fwrite(data, 1, static_cast<size_t>(size), file);
}

}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0) {
        error = path + ": cannot write an empty picture";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot create the file: " + std::strerror(errno);
        return false;
    }
    bool encoded = stbi_write_png_to_func(WriteToFile, file, image.width, image.height, 3, image.rgb.data(),
                                          image.width * 3) != 0;
    // The flag must be read before fclose ends the stream. fclose flushes what is still buffered,
    // so a full disk may first show there, and its result counts as well.
    bool written = !std::ferror(file);
    bool closed = std::fclose(file) == 0;
    if (encoded && written && closed) return true;
    error = path + (encoded ? ": cannot write the file: " + std::string(std::strerror(errno))
                            : ": cannot encode the picture");
    // Leaves no half-written picture behind. The message is built first because remove may change
    // errno.
    std::remove(path.c_str());
    return false;
}

}  // namespace player
