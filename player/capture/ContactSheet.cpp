/*
 * Lays out frames as labelled thumbnails in a grid on one picture. The cell size is worked out
 * from all the frames first, then the sheet is made to fit, and then each frame is scaled, pasted
 * and labelled in its cell. Pasting does not clip and relies on that sizing, while label drawing
 * clips to the cell's width and the sheet's edges.
 */
#include "player/capture/ContactSheet.h"

#include <algorithm>

#include <stb_easy_font.h>

namespace player {
namespace {

constexpr int kMargin = 8;
constexpr int kFontHeight = 8;  // the easy font's letters fit in 7 pixels
const Pixel kSheetBackground = {32, 32, 32};
const Pixel kLabelColour = {230, 230, 230};

// Each target pixel averages the source pixels it covers.
Image Scaled(const Image& source, int width, int height) {
    Image target(width, height);
    for (int y = 0; y < height; ++y) {
        int top = y * source.height / height;
        // At least one source row is read even when enlarging: from 2 rows to 4, target row 0
        // would otherwise cover rows 0 to 0 and divide by zero below.
        int bottom = std::max(top + 1, (y + 1) * source.height / height);
        for (int x = 0; x < width; ++x) {
            int left = x * source.width / width;
            int right = std::max(left + 1, (x + 1) * source.width / width);
            unsigned sum[3] = {};
            for (int sy = top; sy < bottom; ++sy) {
                for (int sx = left; sx < right; ++sx) {
                    const uint8_t* p = source.At(sx, sy);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            }
            unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
            uint8_t* out = target.At(x, y);
            // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return target;
}

// The picture must lie wholly inside the sheet, as rows are copied unchecked.
void Paste(Image& sheet, const Image& picture, int left, int top) {
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.At(0, y), picture.width * 3, sheet.At(left, top + y));
    }
}

void FillRectangle(Image& sheet, int x0, int y0, int x1, int y1, Pixel colour) {
    // A rectangle wholly outside ends up with its bounds crossed, and the loops draw nothing.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, sheet.width), y1 = std::min(y1, sheet.height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = sheet.At(x, y);
            p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
        }
    }
}

// The easy font builds letters from rectangles: fill each one, `scale` times
// enlarged, clipped to `maxWidth`.
void DrawLabel(Image& sheet, const std::string& label, int left, int top, int scale, int maxWidth) {
    struct Vertex {
        float x, y, z;
        unsigned char colour[4];
    };
    // The font has glyphs for printable ASCII only; anything else would index past its table.
    std::vector<char> text;
    for (char c : label) text.push_back(c >= ' ' && c <= '~' ? c : '?');
    text.push_back('\0');
    std::vector<Vertex> vertices(label.size() * 300);
    int quads = stb_easy_font_print(0, 0, text.data(), nullptr, vertices.data(),
                                    static_cast<int>(vertices.size() * sizeof(Vertex)));
    for (int q = 0; q < quads; ++q) {
        // Each quad has four vertices in order around it, so the first and third are opposite
        // corners.
        const Vertex& first = vertices[q * 4];
        const Vertex& opposite = vertices[q * 4 + 2];
        int x0 = static_cast<int>(first.x) * scale, x1 = static_cast<int>(opposite.x) * scale;
        // At scale 2 and a width limit of 100, a rectangle from 49 to 52 becomes 98 to 104 and is
        // cut at 100; one starting at 50 is skipped.
        if (x0 >= maxWidth) continue;
        FillRectangle(sheet, left + x0, top + static_cast<int>(first.y) * scale, left + std::min(x1, maxWidth),
                      top + static_cast<int>(opposite.y) * scale, kLabelColour);
    }
}

}  // namespace

Image ComposeContactSheet(const std::vector<SheetFrame>& frames, int columns, int cellWidth) {
    // No more columns than frames, but at least one even for an empty list, since the column count
    // is a divisor below.
    columns = std::max(1, std::min(columns, static_cast<int>(frames.size())));
    int thumbnailHeight = 1;
    for (const SheetFrame& entry : frames) {
        if (entry.frame.width > 0) {
            // The tallest thumbnail sets the height of all cells: 1920 x 1080 at a cell width of
            // 320 needs 180. Frames without a width are passed over, which also avoids dividing by
            // zero.
            thumbnailHeight = std::max(thumbnailHeight, std::max(1, entry.frame.height * cellWidth / entry.frame.width));
        }
    }
    int scale = std::max(1, cellWidth / 160);
    int labelHeight = kFontHeight * scale + kMargin / 2;
    int cellHeight = thumbnailHeight + labelHeight;
    // Rounds up so that a part-filled last row counts: 10 frames in 4 columns make 3 rows.
    int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
    // One margin leads and one follows each cell: 4 columns of 320 give 8 + 4 * 328 = 1320 pixels.
    // An empty list still gets one row.
    Image sheet(kMargin + columns * (cellWidth + kMargin), kMargin + std::max(rows, 1) * (cellHeight + kMargin),
                kSheetBackground);
    for (size_t i = 0; i < frames.size(); ++i) {
        int left = kMargin + static_cast<int>(i) % columns * (cellWidth + kMargin);
        int top = kMargin + static_cast<int>(i) / columns * (cellHeight + kMargin);
        const Image& frame = frames[i].frame;
        if (frame.width > 0 && frame.height > 0) {
            int height = std::max(1, frame.height * cellWidth / frame.width);
            Paste(sheet, Scaled(frame, cellWidth, height), left, top);
        }
        // Placed below the tallest thumbnail's height, not this one's, so labels line up across a
        // row.
        DrawLabel(sheet, frames[i].label, left, top + thumbnailHeight + kMargin / 2, scale, cellWidth);
    }
    return sheet;
}

}  // namespace player
