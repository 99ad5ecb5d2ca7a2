// The bitmap loader with a real context: the suite of good, questionable and
// bad files, truncated and damaged copies, row padding, name reuse, the
// upload's errors, and the project's own bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scenes/BitmapTexture.h"
#include "testsupport/BitmapFixtures.h"
#include "testsupport/GlTestContext.h"

namespace {

namespace fs = std::filesystem;

static_assert(sizeof(Rgb) == 3, "texels are read back as packed RGB");

const fs::path kSuite = GLINTWHEEL_BMPSUITE_DIR;

// Sorted because a directory iterator promises no order; the files then load in the same sequence
// in every run.
std::vector<fs::path> SuiteFiles(const char* folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSuite / folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Builds a little-endian value from its highest byte down: the bytes 0x36 0x01 with count 2 give
// 0x01 << 8 | 0x36 = 310. The caller makes sure that offset + count lies within the bytes.
uint32_t GetField(const std::vector<uint8_t>& bytes, size_t offset, int count = 4) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[offset + i];
    return value;
}

// The counterpart of GetField: lowest byte first, in place, without growing the vector. Bits of
// the value above `count` bytes are dropped.
void SetField(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int count = 4) {
    for (int i = 0; i < count; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Offsets in a file with the 40-byte info header.
constexpr size_t kFileSizeField = 2, kPixelOffsetField = 10, kHeaderSizeField = 14, kWidthField = 18,
                 kHeightField = 22, kPlanesField = 26, kBitCountField = 28, kCompressionField = 30,
                 kImageSizeField = 34, kColoursUsedField = 46;

// Walks both pictures with one index, so the reference needs at least as many texels as the image;
// the caller asserts equal sizes first.
int CountDiffering(const TextureImage& image, const TextureImage& reference, int tolerance) {
    int differing = 0;
    for (size_t i = 0; i < image.texels.size(); ++i) {
        if (!SameColour(image.texels[i], reference.texels[i], tolerance)) ++differing;
    }
    return differing;
}

// The LPARAM carries the address of the caller's counter. Returning TRUE keeps the enumeration
// going; FALSE would end it at the first window.
BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

// Counts the non-child windows of the calling thread alone, so windows of other threads and
// programs cannot disturb a before-and-after comparison.
int WindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// GoogleTest builds a new fixture for every test, so each one starts with the texture name 0,
// which stands for a name not yet generated.
class BitmapTextureTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs its GL calls
    // without a context.
    void SetUp() override { ASSERT_TRUE(gl.Ok()); }

    // Loads into the fixture's field; the texture is left bound when it loads.
    bool Load(const fs::path& path) { return LoadBitmapTexture(path.string().c_str(), texture); }

    // Writes the bytes to a file of the test's own and loads it.
    bool LoadBytes(const std::vector<uint8_t>& bytes) {
        const fs::path path = directory.Path() / "fixture.bmp";
        WriteFileBytes(path, bytes);
        return Load(path);
    }

    // Relies on the loader leaving its texture bound: the readback is given no name and takes
    // whatever is bound.
    TextureImage LoadAndRead(const fs::path& path) {
        EXPECT_TRUE(Load(path)) << path;
        return ReadBoundTexture();
    }

    GlTestContext gl;
    TemporaryWorkingDirectory directory;
    uint32_t texture = 0;
};

TEST_F(BitmapTextureTest, EveryGoodSuiteFileLoadsAtItsOwnSize) {
    for (const fs::path& file : SuiteFiles("g")) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = ReadFileBytes(file);
        // A header size of 12 marks the core format, whose width and height are 16-bit fields at
        // 18 and 20. The longer info headers hold 32-bit fields at 18 and 22.
        const bool coreHeader = GetField(bytes, kHeaderSizeField) == 12;
        const int width = coreHeader ? GetField(bytes, kWidthField, 2) : GetField(bytes, kWidthField);
        const int height = coreHeader ? GetField(bytes, 20, 2) : GetField(bytes, kHeightField);
        const TextureImage image = LoadAndRead(file);
        EXPECT_EQ(image.width, width);
        // A negative height marks a top-down file and the texture has its magnitude. GetField
        // returns it unsigned; the conversion to int brings the sign back, so 0xFFFFFFC0 becomes
        // -64.
        EXPECT_EQ(image.height, std::abs(height));
    }
}

TEST_F(BitmapTextureTest, OtherDepthsAreConvertedToTheSamePicture) {
    // The suite draws one picture at many depths and encodings. (Wine's
    // LoadImageA leaves a top-down file's pixels blank, so pal8topdown is
    // not compared.)
    struct Case {
        const char* reference;
        std::vector<const char*> sameImage;
        int tolerance;  // 16-bit channels keep 5 or 6 bits
    };
    const Case cases[] = {
        {"rgb24.bmp", {"rgb16.bmp", "rgb16-565.bmp", "rgb16-565pal.bmp", "rgb16bfdef.bmp", "rgb24pal.bmp",
                       "rgb32.bmp", "rgb32bf.bmp", "rgb32bfdef.bmp"}, 8},
        {"pal8.bmp", {"pal8-0.bmp", "pal8rle.bmp", "pal8v4.bmp", "pal8v5.bmp"}, 0},
        {"pal4.bmp", {"pal4rle.bmp"}, 0},
        {"pal1.bmp", {"pal1wb.bmp"}, 0},
    };
    for (const Case& c : cases) {
        // Copied out of GL before the variants are loaded, because they go into the same texture
        // name and replace its image.
        const TextureImage reference = LoadAndRead(kSuite / "g" / c.reference);
        for (const char* name : c.sameImage) {
            const TextureImage image = LoadAndRead(kSuite / "g" / name);
            ASSERT_EQ(image.texels.size(), reference.texels.size()) << name;
            EXPECT_EQ(CountDiffering(image, reference, c.tolerance), 0) << name << " against " << c.reference;
        }
    }
    // Not a blank picture: the reference itself has colour in it.
    const TextureImage picture = LoadAndRead(kSuite / "g/rgb24.bmp");
    // The comparisons above would also hold if every file came out blank. A texel above 200 in red
    // and below 50 in green cannot occur in an all-black, white or grey picture.
    EXPECT_TRUE(std::any_of(picture.texels.begin(), picture.texels.end(),
                            [](Rgb texel) { return texel.r > 200 && texel.g < 50; }));
}

TEST_F(BitmapTextureTest, QuestionableAndBadFilesNeverCrashAndKeepOneName) {
    ASSERT_TRUE(Load(kSuite / "g/rgb24.bmp"));
    // The first load has generated the name; every later load, refused or not, must keep it.
    const uint32_t name = texture;
    for (const char* folder : {"q", "b"}) {
        for (const fs::path& file : SuiteFiles(folder)) {
            SCOPED_TRACE(file.filename().string());
            // Either answer is accepted for these files. What counts is that the load returns and
            // that a success leaves a texture with a real size to read back.
            if (Load(file)) {
                const TextureImage image = ReadBoundTexture();
                EXPECT_GT(image.width, 0);
                EXPECT_GT(image.height, 0);
            }
            EXPECT_EQ(texture, name);
        }
    }
    // These state sizes that reach past the end of the file.
    for (const char* lying : {"shortfile.bmp", "reallybig.bmp", "badbitssize.bmp", "badfilesize.bmp",
                              "badpalettesize.bmp", "badheadersize.bmp", "badwidth.bmp", "badbitcount.bmp"}) {
        // The loop above has already tried these files and let either answer pass; here the answer
        // must be a refusal.
        EXPECT_FALSE(Load(kSuite / "b" / lying)) << lying;
    }
}

TEST_F(BitmapTextureTest, TruncatedAndDamagedCopiesAreRefused) {
    const std::vector<uint8_t> rgb24 = ReadFileBytes(kSuite / "g/rgb24.bmp");
    const std::vector<uint8_t> pal8 = ReadFileBytes(kSuite / "g/pal8.bmp");
    const std::vector<uint8_t> rle8 = ReadFileBytes(kSuite / "g/pal8rle.bmp");
    const std::vector<uint8_t> bitFields = ReadFileBytes(kSuite / "g/rgb32bf.bmp");
    const std::vector<uint8_t> core = ReadFileBytes(kSuite / "g/pal8os2.bmp");
    for (const std::vector<uint8_t>* original : {&rgb24, &pal8, &rle8, &bitFields, &core}) {
        ASSERT_TRUE(LoadBytes(*original));  // sound before the damage
    }

    struct Damage {
        const char* what;
        const std::vector<uint8_t>& original;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // The size is captured by value because the inner function runs long after this call has
    // returned. The headers take 14 + 40 = 54 bytes, or 14 + 12 = 26 with the core header. Cutting
    // at 54 + 500 therefore keeps 125 palette entries of 4 bytes, and 26 + 300 keeps 100 core
    // entries of 3 bytes. The colour masks start at 54, so a cut at 60 splits the second one.
    auto truncateTo = [](size_t size) { return [size](std::vector<uint8_t>& b) { b.resize(size); }; };
    // The count matters for neighbouring 16-bit fields: four bytes written to the planes at 26
    // would overwrite the bit count at 28 as well, and the case would no longer test one field.
    auto set = [](size_t offset, uint32_t value, int count = 4) {
        return [=](std::vector<uint8_t>& b) { SetField(b, offset, value, count); };
    };
    // The numbers fit a picture of 127 by 64. A 24-bit row is 381 bytes, padded to 384, so 64 rows
    // take 24576 bytes; a 65th row, or an image size of 24577, reaches past the end. Heights of
    // -65 and -64 are the same sizes stored top-down.
    const Damage damages[] = {
        {"empty file", rgb24, truncateTo(0)},
        {"cut inside the file header", rgb24, truncateTo(13)},
        {"cut before the header size", rgb24, truncateTo(16)},
        {"cut inside the info header", rgb24, truncateTo(40)},
        {"headers only", rgb24, truncateTo(54)},
        {"last row one byte short", rgb24, truncateTo(rgb24.size() - 1)},
        {"cut inside the palette", pal8, truncateTo(54 + 500)},
        {"cut inside the core palette", core, truncateTo(26 + 300)},
        {"cut inside the colour masks", bitFields, truncateTo(60)},
        {"compressed stream one byte short", rle8, truncateTo(rle8.size() - 1)},
        {"not a bitmap", rgb24, set(0, 'X' | 'Y' << 8, 2)},
        {"stated file size beyond the end", rgb24, set(kFileSizeField, rgb24.size() + 1)},
        {"pixel offset at the end", rgb24, set(kPixelOffsetField, rgb24.size())},
        {"pixel offset far beyond the end", rgb24, set(kPixelOffsetField, 0xFFFFFFF0u)},
        {"unknown header size", rgb24, set(kHeaderSizeField, 41)},
        {"header larger than the file", rgb24, set(kHeaderSizeField, 0xFFFFFFFFu)},
        {"zero width", rgb24, set(kWidthField, 0)},
        {"negative width", rgb24, set(kWidthField, static_cast<uint32_t>(-127))},
        {"zero height", rgb24, set(kHeightField, 0)},
        {"rows beyond the end", rgb24, set(kHeightField, 65)},
        {"top-down rows beyond the end", rgb24, set(kHeightField, static_cast<uint32_t>(-65))},
        {"absurd width", rgb24, set(kWidthField, 0x7FFFFFFF)},
        {"absurd top-down height", rgb24, set(kHeightField, 0x80000000u)},
        {"absurd compressed size", rle8, [](std::vector<uint8_t>& b) {
             // 0x10000 times 0x10000 is 2 to the power 32, which wraps to 0 in 32 bits. A size
             // check done in 32-bit arithmetic would take this picture for an empty one and let it
             // through.
             SetField(b, kWidthField, 0x10000);
             SetField(b, kHeightField, 0x10000);
         }},
        {"two planes", rgb24, set(kPlanesField, 2, 2)},
        {"bit count 7", rgb24, set(kBitCountField, 7, 2)},
        {"bit count 0", rgb24, set(kBitCountField, 0, 2)},
        {"unknown compression", rgb24, set(kCompressionField, 9)},
        {"run-length code for 24 bits", rgb24, set(kCompressionField, 1)},
        {"colour masks for 8 bits", pal8, set(kCompressionField, 3)},
        {"image size beyond the end", rgb24, set(kImageSizeField, 24577)},
        {"compressed stream of no stated size", rle8, set(kImageSizeField, 0)},
        {"top-down compressed", rle8, set(kHeightField, static_cast<uint32_t>(-64))},
        {"palette beyond the end", pal8, set(kColoursUsedField, 0x40000000)},
        {"core width zero", core, set(kWidthField, 0, 2)},
        // A zero offset puts the pixels after the palette, here past the end.
        {"zero pixel offset after a palette", bitFields, [](std::vector<uint8_t>& b) {
             // 256 entries of 4 bytes move the start of the pixels 1024 bytes on, while the file
             // itself has not grown.
             SetField(b, kPixelOffsetField, 0);
             SetField(b, kColoursUsedField, 256);
         }},
    };
    for (const Damage& damage : damages) {
        // The damage goes into a copy, since several cases share one original and each must start
        // from the undamaged bytes.
        std::vector<uint8_t> bytes = damage.original;
        damage.apply(bytes);
        EXPECT_FALSE(LoadBytes(bytes)) << damage.what;
    }
    // Without a palette the pixels follow the header, so a zero offset still loads.
    std::vector<uint8_t> zeroOffset = rgb24;
    SetField(zeroOffset, kPixelOffsetField, 0);
    EXPECT_TRUE(LoadBytes(zeroOffset));
}

TEST_F(BitmapTextureTest, RowPaddingUploadsUnsheared) {
    // Two pixels wide: 6 bytes of pixels and 2 of padding per row.
    auto colour = [](int x, int y) {
        // Every position has its own colour: red is 1 or 41 by column, green 2, 62 or 122 by row,
        // and blue stays 200. A sheared row, a flipped picture or exchanged channels therefore put
        // a wrong value somewhere.
        return Rgb{static_cast<uint8_t>(40 * x + 1), static_cast<uint8_t>(60 * y + 2), 200};
    };
    const fs::path narrow = directory.Path() / "narrow.bmp";
    WriteBitmap24(narrow, 2, 3, colour);
    const TextureImage image = LoadAndRead(narrow);
    ASSERT_EQ(image.width, 2);
    // The size is asserted before the loop, which indexes a fixed 2 by 3 picture.
    ASSERT_EQ(image.height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) EXPECT_TRUE(SameColour(image.At(x, y), colour(x, y))) << x << ", " << y;
    }
}

TEST_F(BitmapTextureTest, TheTextureHasTheLoadersParameters) {
    ASSERT_TRUE(Load(kSuite / "g/rgb24.bmp"));
    GLint bound = 0, minFilter = 0, magFilter = 0, components = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &components);
    EXPECT_EQ(static_cast<uint32_t>(bound), texture);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    // In legacy OpenGL the component count 3 and GL_RGB ask for the same format, and a driver may
    // report either.
    EXPECT_TRUE(components == 3 || components == GL_RGB) << components;
    // Starts at -1, which is no width, so the 0 expected below must come from the query.
    GLint levelOneWidth = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(levelOneWidth, 0);  // no mipmaps
}

TEST_F(BitmapTextureTest, MissingFileIsFalseAndSilentAndRetriesReuseOneName) {
    const int windowsBefore = WindowsOfThisThread();
    const fs::path missing = directory.Path() / "Gear/missing.bmp";
    EXPECT_FALSE(Load(missing));
    const uint32_t name = texture;
    // Even a failed first attempt generates the name. TexturedScene tries again in every frame
    // while its bitmap is missing, so a new name per attempt would use up one texture name per
    // frame.
    EXPECT_NE(name, 0u);
    for (int retry = 0; retry < 3; ++retry) {
        EXPECT_FALSE(Load(missing));
        EXPECT_EQ(texture, name);
    }
    EXPECT_EQ(WindowsOfThisThread(), windowsBefore);  // nothing shown to the user

    WriteQuadrantBitmap(missing);
    EXPECT_TRUE(Load(missing));
    EXPECT_EQ(texture, name);
    // A generated name alone is not enough for glIsTexture: it becomes true once the name has been
    // bound.
    EXPECT_TRUE(glIsTexture(texture));
}

TEST_F(BitmapTextureTest, PendingErrorsAreClearedAndARefusedUploadIsAFailure) {
    glEnable(0x1234);  // leaves GL_INVALID_ENUM pending
    // If the loader took the older error for one of its own upload, this good file would be
    // refused.
    EXPECT_TRUE(Load(kSuite / "g/rgb24.bmp"));

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    const fs::path tooWide = directory.Path() / "wide.bmp";
    // One texel wider than the context's own limit, so the upload is refused whatever the driver
    // allows. A single row keeps the file small: a limit of 16384 makes it about 49 KB.
    WriteBitmap24(tooWide, maxSize + 1, 1, [](int, int) { return Rgb{255, 255, 255}; });
    EXPECT_FALSE(Load(tooWide));
    // The failed load must also have fetched the error it caused, or the next code to call
    // glGetError would be blamed for it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each textured scene's release of its texture is in TexturedSceneTests.cpp.
TEST_F(BitmapTextureTest, ReleasingANameNeverGeneratedDoesNothing) {
    uint32_t never = 0;
    ReleaseBitmapTexture(never);  // a scene that never tried to load
    EXPECT_EQ(never, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Run from the dist tree, as the host runs the machine.
TEST(ProjectBitmapsTest, LoadAs24BitBottomUpPowerOfTwoTextures) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    // n & (n - 1) clears the lowest set bit and leaves 0 for a power of two: 64 & 63 is 0, but 96
    // & 95 is 64. Zero needs its own test. A height of -64, read unsigned as 0xFFFFFFC0, fails.
    auto isPowerOfTwo = [](uint32_t n) { return n != 0 && (n & (n - 1)) == 0; };
    for (const char* path : {kCubeBitmapPath, kStarBitmapPath, kFlagBitmapPath}) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        // The two headers together, 14 + 40 bytes; the field reads below need them to be there.
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(GetField(bytes, kBitCountField, 2), 24u);
        EXPECT_EQ(GetField(bytes, kCompressionField), 0u);
        EXPECT_TRUE(isPowerOfTwo(GetField(bytes, kWidthField)));
        EXPECT_TRUE(isPowerOfTwo(GetField(bytes, kHeightField)));  // and positive: bottom-up
        uint32_t texture = 0;
        ASSERT_TRUE(LoadBitmapTexture(path, texture));
        const TextureImage image = ReadBoundTexture();
        EXPECT_EQ(static_cast<uint32_t>(image.width), GetField(bytes, kWidthField));
    }
    // The star is added onto the picture: its quad's border must add nothing.
    uint32_t star = 0;
    ASSERT_TRUE(LoadBitmapTexture(kStarBitmapPath, star));
    const TextureImage glow = ReadBoundTexture();
    // One index runs along rows and columns alike, which relies on the star bitmap being square.
    for (int i = 0; i < glow.width; ++i) {
        for (Rgb edge : {glow.At(i, 0), glow.At(i, glow.height - 1), glow.At(0, i), glow.At(glow.width - 1, i)}) {
            EXPECT_TRUE(SameColour(edge, {0, 0, 0})) << "edge texel " << i;
        }
    }
    // A bitmap that is black throughout would pass the border check, so the middle has to be
    // bright.
    EXPECT_GT(glow.At(glow.width / 2, glow.height / 2).r, 240);
}

}  // namespace
