#include "scenes/BitmapTexture.h"

#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

static_assert(std::is_same_v<uint32_t, GLuint>, "the scenes' texture fields are OpenGL names");

namespace {

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;  // the OS/2 1.x header: 16-bit sizes, 3-byte palette entries
constexpr uint32_t kInfoHeaderBytes = 40;
// Enough of the file to read every header field the check needs.
constexpr size_t kHeadBytes = kFileHeaderBytes + kInfoHeaderBytes;

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
// 1 GiB at 32 bits a pixel: with this bound no row, image or buffer size of a
// bitmap overflows 32 bits, in the platform's loader or here.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

uint32_t ReadLittleEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

bool IsKnownHeaderSize(uint32_t size) {
    // The core header and the Windows info header with its V2 to V5 extensions.
    for (uint32_t known : {kCoreHeaderBytes, kInfoHeaderBytes, 52u, 56u, 108u, 124u}) {
        if (size == known) return true;
    }
    return false;
}

bool CompressionSuitsBitCount(uint32_t compression, uint32_t bitCount) {
    switch (compression) {
        case kRgb: return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                          bitCount == 32;
        case kRle8: return bitCount == 8;
        case kRle4: return bitCount == 4;
        case kBitFields: return bitCount == 16 || bitCount == 32;
        default: return false;  // JPEG, PNG and the rarer codes are not loaded
    }
}

// Whether the headers at the start of a file of `fileSize` bytes describe a
// bitmap that lies wholly inside the file. `head` holds the first
// min(fileSize, kHeadBytes) bytes. The platform's loader trusts these fields
// and can read past the end of a file that lies about them.
bool HeadersFitFile(const uint8_t* head, uint64_t fileSize) {
    if (fileSize < kFileHeaderBytes + 4 || head[0] != 'B' || head[1] != 'M') return false;
    const uint32_t statedFileSize = ReadLittleEndian(head + 2, 4);
    const uint32_t pixelOffset = ReadLittleEndian(head + 10, 4);
    const uint8_t* info = head + kFileHeaderBytes;
    const uint32_t headerSize = ReadLittleEndian(info, 4);
    if (!IsKnownHeaderSize(headerSize) || fileSize < kFileHeaderBytes + headerSize) return false;

    int64_t width, height;
    uint32_t planes, bitCount, compression = kRgb, imageBytes = 0, coloursUsed = 0, paletteEntryBytes = 4;
    if (headerSize == kCoreHeaderBytes) {
        width = ReadLittleEndian(info + 4, 2);
        height = ReadLittleEndian(info + 6, 2);
        planes = ReadLittleEndian(info + 8, 2);
        bitCount = ReadLittleEndian(info + 10, 2);
        paletteEntryBytes = 3;
    } else {
        width = static_cast<int32_t>(ReadLittleEndian(info + 4, 4));
        height = static_cast<int32_t>(ReadLittleEndian(info + 8, 4));
        planes = ReadLittleEndian(info + 12, 2);
        bitCount = ReadLittleEndian(info + 14, 2);
        compression = ReadLittleEndian(info + 16, 4);
        imageBytes = ReadLittleEndian(info + 20, 4);
        coloursUsed = ReadLittleEndian(info + 32, 4);
    }
    const bool topDown = height < 0;
    const uint64_t rows = topDown ? -height : height;
    if (width <= 0 || rows == 0 || static_cast<uint64_t>(width) * rows > kMaxPixels) return false;
    if (planes != 1 || !CompressionSuitsBitCount(compression, bitCount)) return false;
    if (headerSize == kCoreHeaderBytes && (bitCount == 16 || bitCount == 32)) return false;
    const bool runLength = compression == kRle8 || compression == kRle4;
    if (runLength && topDown) return false;  // the format has no top-down compressed bitmaps

    // The colour masks of an info header follow it; the palette follows those.
    const uint64_t maskBytes = headerSize == kInfoHeaderBytes && compression == kBitFields ? 12 : 0;
    uint64_t paletteEntries = coloursUsed;
    if (paletteEntries == 0 && bitCount <= 8) paletteEntries = uint64_t{1} << bitCount;
    const uint64_t headersEnd = kFileHeaderBytes + headerSize + maskBytes + paletteEntries * paletteEntryBytes;
    // A zero offset makes the platform look for the pixels right after the
    // headers and the palette, whatever the bit count. It may also count
    // colour masks after a header that holds them: the later place is checked.
    const uint64_t extraMaskBytes = headerSize > kInfoHeaderBytes && compression == kBitFields ? 12 : 0;
    const uint64_t pixelStart = pixelOffset != 0 ? pixelOffset : headersEnd + extraMaskBytes;
    if (headersEnd > fileSize || statedFileSize > fileSize || pixelStart >= fileSize) return false;
    if (imageBytes != 0 && pixelStart + uint64_t{imageBytes} > fileSize) return false;
    if (runLength) return imageBytes != 0;  // the compressed stream's length is all that bounds it
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    return pixelStart + rowBytes * rows <= fileSize;
}

bool BitmapFileIsSound(const char* path) {
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER fileSize{};
    bool readHead = GetFileSizeEx(file, &fileSize) && fileSize.QuadPart > 0;
    uint8_t head[kHeadBytes] = {};
    const DWORD wanted = readHead ? static_cast<DWORD>(std::min<uint64_t>(fileSize.QuadPart, kHeadBytes)) : 0;
    DWORD read = 0;
    readHead = readHead && ReadFile(file, head, wanted, &read, nullptr) && read == wanted;
    CloseHandle(file);
    return readHead && HeadersFitFile(head, static_cast<uint64_t>(fileSize.QuadPart));
}

uint32_t Bgr24RowBytes(int32_t width) { return (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4; }

// The bitmap's pixels as bottom-up 24-bit BGR rows padded to 4 bytes, through
// the platform's own conversion; empty when it fails.
std::unique_ptr<uint8_t[]> ConvertToBgr24(HBITMAP bitmap, int32_t width, int32_t height) {
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t{Bgr24RowBytes(width)} * height]);
    if (!pixels) return pixels;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    HDC deviceContext = CreateCompatibleDC(nullptr);
    const int rowsCopied = deviceContext
        ? GetDIBits(deviceContext, bitmap, 0, height, pixels.get(), &format, DIB_RGB_COLORS) : 0;
    if (deviceContext) DeleteDC(deviceContext);
    if (rowsCopied != height) pixels.reset();
    return pixels;
}

// A current context reports each pending error once; the bound only keeps a
// broken implementation from holding the frame forever.
void ClearPendingGlErrors() {
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool UploadBitmap(HBITMAP bitmap, GLuint texture) {
    BITMAP description{};
    if (!GetObjectA(bitmap, sizeof description, &description) || !description.bmBits) return false;
    // A 24-bit bitmap's own pixel memory is uploaded as it is, in the file's
    // row order; any other depth would be read past its end, so it is
    // converted first.
    const void* pixels = description.bmBits;
    std::unique_ptr<uint8_t[]> converted;
    if (description.bmBitsPixel != 24) {
        converted = ConvertToBgr24(bitmap, description.bmWidth, description.bmHeight);
        if (!converted) return false;
        pixels = converted.get();
    }
    ClearPendingGlErrors();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // the rows' 4-byte padding
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, description.bmWidth, description.bmHeight, 0, GL_BGR_EXT,
                 GL_UNSIGNED_BYTE, pixels);
    // A size the implementation refuses leaves the texture empty.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

bool LoadBitmapTexture(const char* path, uint32_t& texture) {
    if (texture == 0) glGenTextures(1, &texture);
    if (!BitmapFileIsSound(path)) return false;
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    if (!bitmap) return false;
    const bool uploaded = UploadBitmap(bitmap, texture);
    DeleteObject(bitmap);  // OpenGL holds its own copy of the pixels
    return uploaded;
}

void ReleaseBitmapTexture(uint32_t& texture) {
    // Under a context that never held the name (the scene outlived its
    // window) the deletion is silently ignored.
    if (texture != 0) glDeleteTextures(1, &texture);
    texture = 0;
}
