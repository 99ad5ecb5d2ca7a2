// The bitmap loader fed damaged copies of the BMP suite's files, with a real
// context: each file either loads into a texture or is refused; none crashes
// the process or holds the loader for long. A file that ever failed is kept
// under fuzz/fixtures/ and loaded on every run.
//
// GLINTWHEEL_FUZZ_FILES sets how many damaged files (default 3000; CTest runs 10000),
// GLINTWHEEL_FUZZ_SEED the seed (default: from the clock). File n of seed s
// is the same on every run, so a printed seed and number make it again.
#include <gtest/gtest.h>

#include <windows.h>
#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/BitmapMutator.h"
#include "fuzz/FuzzRunner.h"
#include "scenes/BitmapTexture.h"
#include "testsupport/Files.h"
#include "testsupport/GlTestContext.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = GLINTWHEEL_BMPSUITE_DIR;
const fs::path kFixtures = GLINTWHEEL_FUZZ_FIXTURES_DIR;

// The loads, with a context of the worker's own: a sound result is a
// refusal, or a texture with a size and no OpenGL error left behind, under
// the one name the loader keeps reusing.
class TextureLoads : public fuzz::FuzzTarget {
public:
    std::string Open() override {
        gl_.emplace();
        return gl_->Ok() ? "" : "no OpenGL context";
    }

    bool Check(const std::string& path, std::string& fault) override {
        const uint32_t name = texture_;
        bool loaded = LoadBitmapTexture(path.c_str(), texture_);
        if (loaded) {
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            if (width <= 0 || height <= 0) fault = "loaded, but the texture has no image";
        }
        if (name != 0 && texture_ != name) fault = "a second texture name";
        if (glGetError() != GL_NO_ERROR) fault = "an OpenGL error left behind";
        return loaded;
    }

    void Close() override { gl_.reset(); }

private:
    std::optional<GlTestContext> gl_;
    uint32_t texture_ = 0;
};

fuzz::FuzzCounts LoadAll(size_t count, const fuzz::FileMaker& make) {
    TextureLoads loads;
    return fuzz::RunFuzz(count, make, ".bmp", loads);
}

void ExpectNoFailures(const fuzz::FuzzCounts& counts) {
    for (const std::string& failure : counts.failures) ADD_FAILURE() << failure;
}

TEST(BitmapFuzz, EveryKeptFailureLoadsOrIsRefusedInTime) {
    TextureLoads loads;
    fuzz::RunKeptFiles(kFixtures, ".bmp", loads);
}

TEST(BitmapFuzz, DamagedSuiteFilesLoadOrAreRefusedInTime) {
    std::vector<fuzz::Original> originals;
    for (const char* folder : {"g", "q", "b"}) {
        for (const fs::path& file : fuzz::FilesIn(kSuite / folder, ".bmp"))
            originals.push_back({std::string(folder) + "/" + file.filename().string(), ReadFileBytes(file)});
    }
    ASSERT_FALSE(originals.empty()) << "no BMP suite at " << kSuite;

    const uint32_t seed = fuzz::SeedToRun();
    const size_t count = fuzz::FilesToRun(3000);
    std::printf("fuzz: %zu damaged files from seed %u (GLINTWHEEL_FUZZ_SEED=%u makes them again)\n", count, seed, seed);
    const fuzz::FuzzCounts counts = LoadAll(count, fuzz::DamagedCopies(originals, seed, fuzz::MutateBitmap));
    std::printf("fuzz: %zu loaded, %zu refused\n", counts.taken, counts.refused);
    ExpectNoFailures(counts);
}

}  // namespace
