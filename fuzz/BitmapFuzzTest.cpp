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

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/BitmapMutator.h"
#include "scenes/BitmapTexture.h"
#include "scenes/tests/BitmapFixtures.h"
#include "scenes/tests/GlTestContext.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = GLINTWHEEL_BMPSUITE_DIR;
const fs::path kFixtures = GLINTWHEEL_FUZZ_FIXTURES_DIR;
const fs::path kFailures = GLINTWHEEL_FUZZ_FAILURES_DIR;  // where failing files are kept
constexpr DWORD kFileLimitMs = 20000;

struct FuzzFile {
    std::vector<uint8_t> bytes;
    std::string label;  // where it came from and how it was damaged
};
using FileMaker = std::function<FuzzFile(size_t index)>;

// What a crash or a hang must say about the file that caused it. The loading
// thread writes them before each load; the crash filter (on the crashing
// thread) and the test's thread read them only once that load has not come
// back, and the process ends right after.
const fs::path loadPath =
    fs::temp_directory_path() / ("glintwheel-fuzz-" + std::to_string(GetCurrentProcessId()) + ".bmp");
char currentLabel[2048];
std::atomic<long> filesStarted{0};

// Copies the file being loaded to the failures folder; returns the copy's path.
std::string KeepCurrentFile() {
    std::error_code ignored;
    fs::create_directories(kFailures, ignored);
    const fs::path kept = kFailures / ("failure-" + std::to_string(GetCurrentProcessId()) + "-" +
                                       std::to_string(filesStarted.load()) + ".bmp");
    fs::copy_file(loadPath, kept, fs::copy_options::none, ignored);
    return kept.string();
}

[[noreturn]] void KeepFileAndEnd(const std::string& what) {
    const std::string kept = KeepCurrentFile();
    std::fprintf(stderr, "fuzz: the loader %s on %s\nfuzz: the file is kept as %s: add it to fuzz/fixtures/\n",
                 what.c_str(), currentLabel, kept.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;) {
    }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
    char what[64];
    std::snprintf(what, sizeof what, "crashed with exception 0x%08lX",
                  static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode));
    KeepFileAndEnd(what);
}

struct LoadCounts {
    size_t loaded = 0, refused = 0;
    std::vector<std::string> failures;
};

// The loads, on a thread with a context of its own: a sound result is a
// refusal, or a texture with a size and no OpenGL error left behind, under
// the one name the loader keeps reusing.
void LoadEach(size_t count, const FileMaker& make, LoadCounts& counts) {
    GlTestContext gl;
    if (!gl.Ok()) {
        counts.failures.push_back("no OpenGL context");
        return;
    }
    uint32_t texture = 0;
    for (size_t i = 0; i < count; ++i) {
        const FuzzFile file = make(i);
        std::snprintf(currentLabel, sizeof currentLabel, "%s", file.label.c_str());
        WriteFileBytes(loadPath, file.bytes);
        ++filesStarted;
        const uint32_t name = texture;
        std::string fault;
        if (LoadBitmapTexture(loadPath.string().c_str(), texture)) {
            ++counts.loaded;
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            if (width <= 0 || height <= 0) fault = "loaded, but the texture has no image";
        } else {
            ++counts.refused;
        }
        if (name != 0 && texture != name) fault = "a second texture name";
        if (glGetError() != GL_NO_ERROR) fault = "an OpenGL error left behind";
        if (!fault.empty())
            counts.failures.push_back(file.label + ": " + fault + " (kept as " + KeepCurrentFile() + ")");
    }
}

DWORD WINAPI RunLoads(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

// Loads every file `make` gives, with a time limit per file.
LoadCounts LoadAll(size_t count, const FileMaker& make) {
    LoadCounts counts;
    std::function<void()> body = [&] { LoadEach(count, make, counts); };
    SetUnhandledExceptionFilter(OnCrash);
    HANDLE loader = CreateThread(nullptr, 0, RunLoads, &body, 0, nullptr);
    long seen = -1;
    DWORD seenAt = GetTickCount();
    while (WaitForSingleObject(loader, 100) == WAIT_TIMEOUT) {
        if (filesStarted != seen) {
            seen = filesStarted;
            seenAt = GetTickCount();
        } else if (GetTickCount() - seenAt > kFileLimitMs) {
            KeepFileAndEnd("took more than " + std::to_string(kFileLimitMs / 1000) + " s");
        }
    }
    CloseHandle(loader);
    SetUnhandledExceptionFilter(nullptr);
    std::error_code ignored;
    fs::remove(loadPath, ignored);
    return counts;
}

std::vector<fs::path> BitmapsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code missing;  // a fresh clone may have no kept failures yet
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, missing)) {
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

uint32_t SettingFromEnvironment(const char* name, uint32_t otherwise) {
    const char* value = std::getenv(name);
    return value ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : otherwise;
}

void ExpectNoFailures(const LoadCounts& counts) {
    for (const std::string& failure : counts.failures) ADD_FAILURE() << failure;
}

TEST(BitmapFuzz, EveryKeptFailureLoadsOrIsRefusedInTime) {
    const std::vector<fs::path> kept = BitmapsIn(kFixtures);
    const LoadCounts counts = LoadAll(kept.size(), [&](size_t index) {
        return FuzzFile{ReadFileBytes(kept[index]), kept[index].filename().string()};
    });
    std::printf("fuzz: %zu kept files: %zu loaded, %zu refused\n", kept.size(), counts.loaded, counts.refused);
    ExpectNoFailures(counts);
}

TEST(BitmapFuzz, DamagedSuiteFilesLoadOrAreRefusedInTime) {
    struct Original {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Original> originals;
    for (const char* folder : {"g", "q", "b"}) {
        for (const fs::path& file : BitmapsIn(kSuite / folder))
            originals.push_back({std::string(folder) + "/" + file.filename().string(), ReadFileBytes(file)});
    }
    ASSERT_FALSE(originals.empty()) << "no BMP suite at " << kSuite;

    const uint32_t seed = SettingFromEnvironment("GLINTWHEEL_FUZZ_SEED", GetTickCount() ^ GetCurrentProcessId() << 16);
    const size_t count = SettingFromEnvironment("GLINTWHEEL_FUZZ_FILES", 3000);
    std::printf("fuzz: %zu damaged files from seed %u (GLINTWHEEL_FUZZ_SEED=%u makes them again)\n", count, seed, seed);
    const LoadCounts counts = LoadAll(count, [&](size_t index) {
        std::seed_seq fileSeed{seed, static_cast<uint32_t>(index)};
        std::mt19937 random(fileSeed);
        const Original& original = originals[random() % originals.size()];
        fuzz::MutatedFile mutated = fuzz::MutateBitmap(original.bytes, random);
        return FuzzFile{std::move(mutated.bytes), original.name + ", file " + std::to_string(index) + " of seed " +
                                                      std::to_string(seed) + ": " + mutated.damage};
    });
    std::printf("fuzz: %zu loaded, %zu refused\n", counts.loaded, counts.refused);
    ExpectNoFailures(counts);
}

}  // namespace
