// Characters drawn by FreeType from the monospace font file, in cells of a given size.
#include "art/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "art/symbols.h"
#include "common/failure.h"
#include "common/platform/systemfolders.h"

namespace glyphcaster {

namespace {

// Block elements that are no pattern of parts (U+2580-U+2595: halves, eighths, shades) as
// terminals draw them: not from the font but as the part of the cell they name, filled exactly
// (the font's own reach past the cell or fall short of it). Each is the box from (left, top) to
// (right, bottom) in fractions of the cell, or a shade of the whole cell.
struct BlockElement {
    float left, top, right, bottom;
    float shade;  // 0: solid
};

std::optional<BlockElement> BlockElementOf(char32_t character) {
    if (character < 0x2580 || character > 0x2595) return std::nullopt;
    const int i = int(character - 0x2580);
    if (i == 0x00) return BlockElement{0, 0, 1, 0.5f, 0};
    if (i <= 0x08) return BlockElement{0, 1 - i / 8.0f, 1, 1, 0};     // lower eighths, full
    if (i <= 0x0F) return BlockElement{0, 0, (16 - i) / 8.0f, 1, 0};  // left eighths
    if (i == 0x10) return BlockElement{0.5f, 0, 1, 1, 0};
    if (i <= 0x13) return BlockElement{0, 0, 1, 1, (i - 0x10) / 4.0f};  // light to dark shade
    if (i == 0x14) return BlockElement{0, 0, 1, 1 / 8.0f, 0};
    return BlockElement{7 / 8.0f, 0, 1, 1, 0};
}

// How much of the span [from, to) of pixels the span [start, end) covers, for each pixel.
float Overlap(int pixel, float start, float end) {
    return std::clamp(std::min(end, pixel + 1.0f) - std::max(start, float(pixel)), 0.0f, 1.0f);
}

// Ink over the box from (left, top) to (right, bottom), in fractions of the cell.
void FillBox(std::vector<float>& coverage, QSize cell, float left, float top, float right,
             float bottom, float ink) {
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            coverage[std::size_t(y) * cell.width() + x] +=
                ink * Overlap(x, left * cell.width(), right * cell.width()) *
                Overlap(y, top * cell.height(), bottom * cell.height());
}

std::vector<float> DrawnBlockElement(const BlockElement& block, QSize cell) {
    std::vector<float> coverage(std::size_t(cell.width()) * cell.height(), 0.0f);
    if (block.shade > 0) {
        FillBox(coverage, cell, 0, 0, 1, 1, block.shade);
    } else {
        FillBox(coverage, cell, block.left, block.top, block.right, block.bottom, 1);
    }
    return coverage;
}

// The integral of the half chord sqrt(r^2 - u^2) from 0 to u, u within [-r, r].
double HalfChordIntegral(double u, double r) {
    u = std::clamp(u, -r, r);
    return (u * std::sqrt(r * r - u * u) + r * r * std::asin(u / r)) / 2;
}

// The area of the part of the disc of radius r about the origin where u <= x and v <= y.
// Where the chord at u reaches past y (|u| < w), it counts from its lower end up to y; elsewhere
// the chord lies wholly below y (y > 0: all of it counts) or wholly above (none does).
double DiscAreaBelow(double x, double y, double r) {
    if (x <= -r || y <= -r) return 0;
    const double right = std::min(x, r);
    auto chords = [&](double from, double to) {  // whole chords over [from, to), cut at right
        to = std::min(to, right);
        return to > from ? 2 * (HalfChordIntegral(to, r) - HalfChordIntegral(from, r)) : 0.0;
    };
    if (y >= r) return chords(-r, r);
    const double w = std::sqrt(r * r - y * y);
    double area = 0;
    if (const double to = std::min(w, right); to > -w)
        area += y * (to + w) + HalfChordIntegral(to, r) - HalfChordIntegral(-w, r);
    if (y > 0) area += chords(-r, -w) + chords(w, r);
    return area;
}

// A round dot centred in its place, half the place's width across (at least a pixel), as
// terminals draw braille's dots (DejaVu Sans Mono has no braille, and the fallback's dots vary
// with the fallback).
void FillDot(std::vector<float>& coverage, QSize cell, double placeWidth, double placeHeight,
             int column, int row) {
    const double radius = std::max(1.0, placeWidth / 2) / 2;
    const double cx = (column + 0.5) * placeWidth;
    const double cy = (row + 0.5) * placeHeight;
    const int left = std::max(0, int(std::floor(cx - radius)));
    const int right = std::min(cell.width(), int(std::ceil(cx + radius)));
    const int top = std::max(0, int(std::floor(cy - radius)));
    const int bottom = std::min(cell.height(), int(std::ceil(cy + radius)));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // The pixel's square, by the areas below and left of its four corners.
            const double x0 = x - cx, x1 = x + 1 - cx, y0 = y - cy, y1 = y + 1 - cy;
            const double area = DiscAreaBelow(x1, y1, radius) - DiscAreaBelow(x0, y1, radius) -
                                DiscAreaBelow(x1, y0, radius) + DiscAreaBelow(x0, y0, radius);
            float& ink = coverage[std::size_t(y) * cell.width() + x];
            ink = std::min(1.0f, ink + float(area));
        }
}

// A pattern of parts (symbols.h) as terminals draw it: the cell split into its way's grid of
// places, each inked part filled as its shape says.
std::vector<float> DrawnPattern(const PatternCharacter& drawn, QSize cell) {
    std::vector<float> coverage(std::size_t(cell.width()) * cell.height(), 0.0f);
    const Patterns& patterns = *drawn.patterns;
    for (int part = 0; part < patterns.parts(); ++part) {
        if (!(drawn.pattern & (1 << part))) continue;
        const int column = part % patterns.across, row = part / patterns.across;
        if (patterns.shape == PartShape::Dot) {
            FillDot(coverage, cell, cell.width() / double(patterns.across),
                    cell.height() / double(patterns.down), column, row);
        } else {
            FillBox(coverage, cell, float(column) / patterns.across, float(row) / patterns.down,
                    float(column + 1) / patterns.across, float(row + 1) / patterns.down, 1);
        }
    }
    return coverage;
}

FT_Face OpenFace(FT_Library library, const QString& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, QFile::encodeName(path).constData(), 0, &face) != 0)
        throw Failure(
            QStringLiteral("Cannot read the font \"%1\" that art is drawn with.").arg(path));
    return face;
}

// The monospace font at the size that fills a cell: its advance the cell's width (or less where
// the cell is too low for the font's line), its line centred in the cell's height. Characters it
// lacks come from the fallback font at the same size, centred in the cell, as a terminal draws
// them.
class Face {
public:
    explicit Face(QSize cell) : cell_(cell) {
        if (FT_Init_FreeType(&library_) != 0)
            throw Failure(QStringLiteral("Cannot start FreeType."));
        try {
            face_ = OpenFace(library_, platform::MonospaceFontFile());
            fallback_ = OpenFace(library_, platform::FallbackFontFile());
        } catch (...) {
            if (face_) FT_Done_Face(face_);
            FT_Done_FreeType(library_);
            throw;
        }
        const double unitsPerEm = face_->units_per_EM;
        FT_Load_Char(face_, U'M', FT_LOAD_NO_SCALE);
        const double advance = face_->glyph->advance.x / unitsPerEm;
        const double line = (face_->ascender - face_->descender) / unitsPerEm;
        const double pixelsPerEm = std::min(cell.width() / advance, cell.height() / line);
        for (FT_Face face : {face_, fallback_})
            FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(pixelsPerEm * 64)), 72, 72);
        baseline_ = int(std::floor((cell.height() - line * pixelsPerEm) / 2 +
                                   face_->ascender / unitsPerEm * pixelsPerEm));
    }
    ~Face() {
        FT_Done_Face(fallback_);
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    bool Has(char32_t character) const {
        return BlockElementOf(character) || PatternOf(character) || FaceFor(character) != nullptr;
    }

    // The character's coverage in the cell; what falls outside the cell is cut off, as a
    // terminal cuts it.
    std::vector<float> Draw(char32_t character) const {
        if (std::optional<std::vector<float>> drawn = DrawnByTheTerminal(character, cell_))
            return std::move(*drawn);
        std::vector<float> coverage(std::size_t(cell_.width()) * cell_.height(), 0.0f);
        FT_Face face = FaceFor(character);
        if (!face || FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            return coverage;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int top = baseline_ - face->glyph->bitmap_top;
        const int advance = int((face->glyph->advance.x + 32) >> 6);
        const int left = (cell_.width() - advance) / 2 + face->glyph->bitmap_left;
        for (int row = 0; row < int(bitmap.rows); ++row) {
            const int y = top + row;
            if (y < 0 || y >= cell_.height()) continue;
            const unsigned char* line = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
            for (int column = 0; column < int(bitmap.width); ++column) {
                const int x = left + column;
                if (x < 0 || x >= cell_.width()) continue;
                coverage[std::size_t(y) * cell_.width() + x] = line[column] / 255.0f;
            }
        }
        return coverage;
    }

private:
    FT_Face FaceFor(char32_t character) const {
        if (FT_Get_Char_Index(face_, character) != 0) return face_;
        if (FT_Get_Char_Index(fallback_, character) != 0) return fallback_;
        return nullptr;
    }

    QSize cell_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    FT_Face fallback_ = nullptr;
    int baseline_ = 0;
};

}  // namespace

GlyphSet::GlyphSet(QSize cell, const std::u32string& characters) : cell_(cell) {
    const Face face(cell);
    for (const char32_t character : characters) {
        bool seen = false;
        for (const GlyphBitmap& glyph : glyphs_) seen = seen || glyph.character == character;
        if (seen || (character != U' ' && !face.Has(character))) continue;
        glyphs_.push_back({character, face.Draw(character)});
    }
}

std::shared_ptr<const GlyphSet> GlyphSet::For(QSize cell, const std::u32string& characters) {
    // A few sets are kept: a run draws every picture with the same one.
    static std::mutex mutex;
    static std::map<std::pair<std::pair<int, int>, std::u32string>, std::shared_ptr<const GlyphSet>>
        kept;
    const auto key = std::make_pair(std::make_pair(cell.width(), cell.height()), characters);
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = kept.find(key); found != kept.end()) return found->second;
    if (kept.size() >= 8) kept.clear();
    std::shared_ptr<const GlyphSet> set(new GlyphSet(cell, characters));
    kept.emplace(key, set);
    return set;
}

std::optional<std::vector<float>> DrawnByTheTerminal(char32_t character, QSize cell) {
    if (const std::optional<BlockElement> block = BlockElementOf(character))
        return DrawnBlockElement(*block, cell);
    if (const std::optional<PatternCharacter> pattern = PatternOf(character))
        return DrawnPattern(*pattern, cell);
    return std::nullopt;
}

std::u32string PrintableAscii() {
    std::u32string characters;
    for (char32_t c = U' '; c <= U'~'; ++c) characters += c;
    return characters;
}

QImage DrawnAsSeen(const std::vector<std::vector<SeenCell>>& rows, QSize cell, QRgb blank) {
    std::size_t columns = 1;
    for (const std::vector<SeenCell>& row : rows) columns = std::max(columns, row.size());
    QImage image(int(columns) * cell.width(), qMax<int>(1, int(rows.size())) * cell.height(),
                 QImage::Format_RGB32);
    image.fill(blank);
    const Face face(cell);
    std::map<char32_t, std::vector<float>> drawn;
    const std::vector<float> paperOnly(std::size_t(cell.width()) * cell.height(), 0.0f);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const SeenCell& seen = rows[row][column];
            const std::vector<float>* coverage = &paperOnly;
            if (seen.character != U' ' && face.Has(seen.character)) {
                auto found = drawn.find(seen.character);
                if (found == drawn.end())
                    found = drawn.emplace(seen.character, face.Draw(seen.character)).first;
                coverage = &found->second;
            }
            for (int y = 0; y < cell.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(int(row) * cell.height() + y)) +
                             column * cell.width();
                for (int x = 0; x < cell.width(); ++x) {
                    const float ink = (*coverage)[std::size_t(y) * cell.width() + x];
                    auto mix = [ink](int front, int back) {
                        return int(std::lround(ink * front + (1 - ink) * back));
                    };
                    line[x] = qRgb(mix(qRed(seen.ink), qRed(seen.paper)),
                                   mix(qGreen(seen.ink), qGreen(seen.paper)),
                                   mix(qBlue(seen.ink), qBlue(seen.paper)));
                }
            }
        }
    }
    return image;
}

QImage DrawnAsSeen(const QByteArray& rows, QSize cell, bool lightOnDark) {
    const QRgb ink = lightOnDark ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    const QRgb paper = lightOnDark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    std::vector<std::vector<SeenCell>> cells;
    for (QByteArray line : rows.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        cells.emplace_back();
        for (const uint character : QString::fromUtf8(line).toUcs4())
            cells.back().push_back({char32_t(character), ink, paper});
    }
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    return DrawnAsSeen(cells, cell, paper).convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace glyphcaster
