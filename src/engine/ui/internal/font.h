// Fonts for the UI and 3D text: a font file the player names, else the system CJK font
// (found by fontconfig on the desktop, at its fixed path on a phone), read by FreeType,
// glyphs rasterised on demand into atlas pages, and the line layout of a text in its box.
//
// With no CJK font the text still shows: the best other font fontconfig offers, or, with
// none at all, a small built-in stroke font; one log line names the package to install.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/utf8.h"  // decodeUtf8
#include "engine/ui/ui.h"

namespace engine {

/// Where a glyph's bitmap sits in the atlas and how it is placed on the pen.
struct AtlasGlyph {
    int page = -1;          ///< -1: nothing to draw (space, control, too large)
    int x = 0, y = 0, w = 0, h = 0;  ///< pixels in the page
    int bearingX = 0, bearingY = 0;  ///< bitmap's left and top relative to the pen on the baseline
    float advance = 0;  ///< pen step to the next glyph
};

/// One 8-bit coverage page of the glyph atlas.
struct AtlasPage {
    static constexpr int kSize = 1024;  ///< pixels per side
    /// Coverage, rows top to bottom.
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kSize * kSize);
    int version = 0;  ///< bumped on every change, so the renderer knows to upload
};

/// The CJK font every Android phone carries.
inline constexpr const char* kPhoneCjkFont = "/system/fonts/NotoSansCJK-Regular.ttc";

/// Fonts and the glyph atlas. Main thread only.
class FontSystem {
public:
    /// Loads the font file `fontFile` when given (a collection gives its simplified-Chinese
    /// face), else the platform's: the font of `family` (a fontconfig pattern) and its bold
    /// face on the desktop, kPhoneCjkFont on a phone.
    explicit FontSystem(Log& log, std::string family = "Noto Sans CJK SC", std::string fontFile = {});
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    /// The loaded font covers Chinese.
    bool hasCjk() const { return cjk; }
    /// No font file could be loaded: the built-in stroke font draws.
    bool builtin() const { return !regular; }
    /// File of the regular face ("" for the built-in font).
    const std::string& fontFile() const { return file; }

    /// Distance between baselines at `px` pixels per em.
    float lineHeight(int px);
    /// Baseline below the line's top at `px`.
    float ascender(int px);
    /// Pen advance of one character.
    float advance(char32_t cp, int px, bool bold);
    /// The glyph's atlas entry, rasterised on first use.
    const AtlasGlyph& glyph(char32_t cp, int px, bool bold);
    /// The atlas so far.
    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return atlas; }
    /// Glyphs rasterised so far.
    std::size_t glyphCount() const { return glyphs.size(); }

private:
    struct Face;
    Face* faceFor(char32_t cp, bool bold, unsigned& index);
    void place(AtlasGlyph& g, int w, int h, const std::uint8_t* src, int pitch);
    void loadFaces(const std::string& family, const std::string& fontFile);

    Log& log;
    void* library = nullptr;  // FT_Library
    std::unique_ptr<Face> regular, bold, fallback;
    std::string file;
    bool cjk = false;
    std::unordered_map<std::uint64_t, float> advances;
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;
    std::vector<std::unique_ptr<AtlasPage>> atlas;
    int shelfX = 0, shelfY = 0, shelfH = 0;
};

/// How a text is set in its box (all sizes in pixels).
struct TextStyle {
    int px = 14;                                               ///< pixels per em
    bool bold = false;                                         ///< bold face
    float width = 0, height = 0;                               ///< the box
    TextAnchor alignment = TextAnchor::UpperLeft;              ///< where the lines sit
    HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;  ///< wrap at the width or not
    VerticalWrapMode vertical = VerticalWrapMode::Truncate;    ///< drop lines below the box or not
    float lineSpacing = 1;                                     ///< times the line height
};

/// One glyph on its line: pen position, origin at the box's top left, y down to the baseline.
struct LaidGlyph {
    char32_t cp = 0;              ///< the character
    float x = 0, baseline = 0;  ///< pen position
};

/// A text broken into lines and placed in its box.
struct TextLayout {
    std::vector<LaidGlyph> glyphs;  ///< in reading order, blanks included
    std::vector<std::string> lines;  ///< UTF-8, without the spaces a wrap ends on
    std::vector<float> lineWidths;  ///< pixels, trailing blanks excluded
    float width = 0, height = 0;     ///< extent of the shown lines
};

/// What layoutText works in; one kept by a caller that lays text out again and again.
struct TextLayoutScratch {
    struct Line { std::size_t begin, end; float width; };
    std::u32string text;
    std::vector<Line> lines;
};

/// Breaks and places `utf8` in a box: explicit line breaks, wrapping at spaces and between
/// CJK characters (never before closing punctuation), alignment, vertical truncation.
TextLayout layoutText(FontSystem& fonts, std::string_view utf8, const TextStyle& style);
/// The same into `out`, reusing its vectors and strings and the scratch's: no allocation once
/// they have grown to the text.
void layoutText(FontSystem& fonts, std::string_view utf8, const TextStyle& style, TextLayout& out, TextLayoutScratch& scratch);
/// Characters that may break a line on either side (CJK ideographs, kana, hangul, full-width forms).
bool isCjk(char32_t cp);

}  // namespace engine
