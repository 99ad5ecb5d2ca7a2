// Runs a reader over many files on a worker thread with a time limit per
// file. A file that crashes the process or holds the reader too long is kept
// under the build's fuzz/failures/ and the process ends, naming it; a file
// the check finds unsound is kept too, and the run goes on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

struct FuzzFile {
    std::vector<uint8_t> bytes;
    std::string label;  // where it came from and how it was damaged
};
using FileMaker = std::function<FuzzFile(size_t index)>;

// A damaged copy of a sound file, as the mutators make them.
struct MutatedFile {
    std::vector<uint8_t> bytes;
    std::string damage;  // what was done, e.g. "height = 0x80000000; cut to 61 bytes"
};

// What the run does with its files, on the worker thread.
class FuzzTarget {
public:
    // Before the first file; an error ends the run.
    virtual std::string Open() { return {}; }
    // Reads the file at `path`: true if it was taken, false if refused, with
    // `fault` set when the result is unsound.
    virtual bool Check(const std::string& path, std::string& fault) = 0;
    // After the last file.
    virtual void Close() {}

protected:
    ~FuzzTarget() = default;
};

struct FuzzCounts {
    size_t taken = 0, refused = 0;
    std::vector<std::string> failures;
};

// Writes each of `count` files from `make` to a temporary file ending in
// `extension` and has `target` check it.
FuzzCounts RunFuzz(size_t count, const FileMaker& make, const std::string& extension, FuzzTarget& target);

// The files of `folder` ending in `extension`, sorted. A folder that is not
// there fails the test: the fixtures and the suites are in the repository.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder, const std::string& extension);

// Runs `target` over the kept files of `folder` ending in `extension`, the
// files that once failed, and fails the test on each failure, on a file not
// checked, and on a folder without any: a wrong folder would otherwise pass
// having checked nothing.
void RunKeptFiles(const std::filesystem::path& folder, const std::string& extension, FuzzTarget& target);

// A file the damaged copies are made from.
struct Original {
    std::string name;
    std::vector<uint8_t> bytes;
};
using Mutator = MutatedFile (*)(const std::vector<uint8_t>& original, std::mt19937& random);

// File `index` of `seed`: a copy of one of `originals` damaged by `mutate`,
// labelled with where it came from, its number and seed and its damage, so
// that the same seed and number make it again.
FileMaker DamagedCopies(const std::vector<Original>& originals, uint32_t seed, Mutator mutate);

// One to three of `damage`'s damages of `original`, described one after another.
MutatedFile DamageAFew(const std::vector<uint8_t>& original, std::mt19937& random,
                       std::string (*damage)(std::vector<uint8_t>& bytes, std::mt19937& random));

// What the mutators share: a number from `low` to `high`, and a value as
// their descriptions show it ("0x1F").
uint32_t Uniform(std::mt19937& random, uint32_t low, uint32_t high);
std::string Hex(uint32_t value);

// GLINTWHEEL_FUZZ_FILES and GLINTWHEEL_FUZZ_SEED, or the given defaults;
// the seed's default comes from the clock.
size_t FilesToRun(size_t otherwise);
uint32_t SeedToRun();

}  // namespace fuzz
