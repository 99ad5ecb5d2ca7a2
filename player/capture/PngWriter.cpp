// The one unit that compiles stb_image_write.
#include "player/capture/Capture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO  // written through the player's output writer below
#include <stb_image_write.h>

namespace player {
namespace {

struct PngOutput {
    files::OutputFile file;
    std::string error;  // the first write that failed; nothing is written after it
};

void WriteToFile(void* context, void* data, int size) {
    auto* output = static_cast<PngOutput*>(context);
    if (output->error.empty()) output->file.Write(data, static_cast<size_t>(size), output->error);
}

}  // namespace

bool WritePng(const std::string& path, const Image& image, const files::WriteRules& rules, std::string& error) {
    if (image.width <= 0 || image.height <= 0) {
        error = path + ": cannot write an empty picture";
        return false;
    }
    PngOutput output;
    if (!output.file.Open(path, rules, error)) return false;
    if (!stbi_write_png_to_func(WriteToFile, &output, image.width, image.height, 3, image.rgb.data(),
                                image.width * 3)) {
        error = path + ": cannot encode the picture";
        return false;
    }
    if (!output.error.empty()) {
        error = output.error;
        return false;
    }
    return output.file.Commit(error);
}

}  // namespace player
