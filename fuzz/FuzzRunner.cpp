/*
 * Feeds files one by one to a reader on a worker thread while the calling thread watches the
 * clock. RunFuzz starts CheckEach, which has each file made, writes it to one temporary path and
 * passes that path to the target. A fault the target reports is collected and the run goes on; a
 * crash or a hang keeps the file and ends the process. The path, label and counter are globals so
 * that the crash filter can reach them.
 */
#include "fuzz/FuzzRunner.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "testsupport/Files.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path kFailures = GLINTWHEEL_FUZZ_FAILURES_DIR;  // where failing files are kept
constexpr DWORD kFileLimitMs = 20000;

// What a crash or a hang must say about the file that caused it. The worker
// thread writes them before each file; the crash filter (on the crashing
// thread) and the watching thread read them only once that file has not come
// back, and the process ends right after.
fs::path checkPath;
// Longer labels are cut to fit by snprintf.
char currentLabel[2048];
std::atomic<long> filesStarted{0};

// Copies the file being checked to the failures folder; returns the copy's path.
std::string KeepCurrentFile() {
    // Errors are ignored so that the report still goes out; the path is returned whether or not
    // the copy was made. The counter is not reset between runs, so two runs in one process use
    // different names.
    std::error_code ignored;
    fs::create_directories(kFailures, ignored);
    const fs::path kept = kFailures / ("failure-" + std::to_string(GetCurrentProcessId()) + "-" +
                                       std::to_string(filesStarted.load()) + checkPath.extension().string());
    fs::copy_file(checkPath, kept, fs::copy_options::none, ignored);
    return kept.string();
}

[[noreturn]] void KeepFileAndEnd(const std::string& what) {
    const std::string kept = KeepCurrentFile();
    std::fprintf(stderr, "fuzz: the reader %s on %s\nfuzz: the file is kept as %s: add it to fuzz/fixtures/\n",
                 what.c_str(), currentLabel, kept.c_str());
    // TerminateProcess does not flush the C streams, so without this the report could be lost.
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    // TerminateProcess is not declared as never returning; the loop keeps the [[noreturn]]
    // promise.
    for (;;) {
    }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
    char what[64];
    std::snprintf(what, sizeof what, "crashed with exception 0x%08lX",
                  static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode));
    KeepFileAndEnd(what);
}

// Runs wholly on the worker, so Open, Check and Close share a thread, as an OpenGL context needs,
// being current per thread. If Open fails, nothing is checked and Close is not called.
void CheckEach(size_t count, const FileMaker& make, FuzzTarget& target, FuzzCounts& counts) {
    std::string error = target.Open();
    if (!error.empty()) {
        counts.failures.push_back(error);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const FuzzFile file = make(i);
        std::snprintf(currentLabel, sizeof currentLabel, "%s", file.label.c_str());
        WriteFileBytes(checkPath, file.bytes);
        // Raised after the label and file are in place, because the watching thread restarts its
        // clock on this change. The first file is therefore number 1 in a kept name, though its
        // index is 0.
        ++filesStarted;
        std::string fault;
        // A file with a fault is still counted as taken or refused, so the two add up to the files
        // checked.
        ++(target.Check(checkPath.string(), fault) ? counts.taken : counts.refused);
        if (!fault.empty())
            counts.failures.push_back(file.label + ": " + fault + " (kept as " + KeepCurrentFile() + ")");
    }
    target.Close();
}

// CreateThread takes a plain function and one pointer. The body lives on RunFuzz's stack, which
// stays in place because RunFuzz waits for the thread.
DWORD WINAPI RunChecks(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

uint32_t SettingFromEnvironment(const char* name, uint32_t otherwise) {
    const char* value = std::getenv(name);
    // Text that does not start with a number reads as 0, not as the default.
    return value ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : otherwise;
}

}  // namespace

FuzzCounts RunFuzz(size_t count, const FileMaker& make, const std::string& extension, FuzzTarget& target) {
    checkPath = fs::temp_directory_path() / ("glintwheel-fuzz-" + std::to_string(GetCurrentProcessId()) + extension);
    FuzzCounts counts;
    std::function<void()> body = [&] { CheckEach(count, make, target, counts); };
    SetUnhandledExceptionFilter(OnCrash);
    HANDLE worker = CreateThread(nullptr, 0, RunChecks, &body, 0, nullptr);
    // No count equals -1, so the first pass starts the clock. Opening the target falls under the
    // same limit as a file.
    long seen = -1;
    DWORD seenAt = GetTickCount();
    while (WaitForSingleObject(worker, 100) == WAIT_TIMEOUT) {
        if (filesStarted != seen) {
            seen = filesStarted;
            seenAt = GetTickCount();
        } else if (GetTickCount() - seenAt > kFileLimitMs) {
            KeepFileAndEnd("took more than " + std::to_string(kFileLimitMs / 1000) + " s");
        }
    }
    CloseHandle(worker);
    SetUnhandledExceptionFilter(nullptr);
    std::error_code ignored;
    fs::remove(checkPath, ignored);
    return counts;
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        // The comparison is case-sensitive, so ".BMP" does not match ".bmp".
        if (entry.path().extension() == extension) files.push_back(entry.path());
    }
    if (error) ADD_FAILURE() << "cannot list " << folder.string() << ": " << error.message();
    // Directory order is unspecified; sorting keeps an index pointing at the same file, which
    // remaking a file from its seed relies on.
    std::sort(files.begin(), files.end());
    return files;
}

void RunKeptFiles(const fs::path& folder, const std::string& extension, FuzzTarget& target) {
    const std::vector<fs::path> kept = FilesIn(folder, extension);
    const FuzzCounts counts = RunFuzz(kept.size(), [&](size_t index) {
        return FuzzFile{ReadFileBytes(kept[index]), kept[index].filename().string()};
    }, extension, target);
    std::printf("fuzz: %zu kept files: %zu taken, %zu refused\n", kept.size(), counts.taken, counts.refused);
    EXPECT_FALSE(kept.empty()) << "no kept " << extension << " file in " << folder.string();
    EXPECT_EQ(counts.taken + counts.refused, kept.size()) << "every kept file is checked";
    for (const std::string& failure : counts.failures) ADD_FAILURE() << failure;
}

// The returned maker refers to the originals without copying them, so they must outlive it, and
// there must be at least one for the remainder below.
FileMaker DamagedCopies(const std::vector<Original>& originals, uint32_t seed, Mutator mutate) {
    return [&originals, seed, mutate](size_t index) {
        // Each file gets a generator from seed and index alone, so file 2417 can be made without
        // the 2417 before it. Changing the list of originals changes what a seed gives.
        std::seed_seq fileSeed{seed, static_cast<uint32_t>(index)};
        std::mt19937 random(fileSeed);
        const Original& original = originals[random() % originals.size()];
        MutatedFile mutated = mutate(original.bytes, random);
        return FuzzFile{std::move(mutated.bytes), original.name + ", file " + std::to_string(index) + " of seed " +
                                                      std::to_string(seed) + ": " + mutated.damage};
    };
}

MutatedFile DamageAFew(const std::vector<uint8_t>& original, std::mt19937& random,
                       std::string (*damage)(std::vector<uint8_t>& bytes, std::mt19937& random)) {
    MutatedFile mutated{original, {}};
    int damages = static_cast<int>(Uniform(random, 1, 3));
    // Each damage gets the previous one's result, which may be empty, as in "cut to 0 bytes;
    // refilled with 12 bytes".
    for (int i = 0; i < damages; ++i) mutated.damage += (i ? "; " : "") + damage(mutated.bytes, random);
    return mutated;
}

// Both ends are included, and low must not exceed high. How numbers are mapped to the range is up
// to the standard library, so a seed may give other files with another one.
uint32_t Uniform(std::mt19937& random, uint32_t low, uint32_t high) {
    return std::uniform_int_distribution<uint32_t>(low, high)(random);
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

size_t FilesToRun(size_t otherwise) { return SettingFromEnvironment("GLINTWHEEL_FUZZ_FILES", otherwise); }

uint32_t SeedToRun() {
    // The shift binds before the XOR: the process id fills the upper half, so processes started in
    // the same tick still get different seeds.
    return SettingFromEnvironment("GLINTWHEEL_FUZZ_SEED", GetTickCount() ^ GetCurrentProcessId() << 16);
}

}  // namespace fuzz
