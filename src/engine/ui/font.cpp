#include "engine/ui/internal/font.h"

#ifndef __ANDROID__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace engine {

// Owns one FreeType face, which holds a single current pixel size and a single glyph slot. Code
// that reads metrics or loads a glyph must therefore call `size` first.
struct FontSystem::Face {
    FT_Face face = nullptr;
    // The bold look has to be made by thickening the outlines after loading; `advance` and `glyph`
    // both do it, so width and bitmap agree.
    bool synthBold = false;
    int sizeNow = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
    // Skips the FreeType call when the size is already current. 0 means no size set yet, and
    // callers clamp to at least 1, so the first call does set one.
    void size(int px) {
        if (px != sizeNow) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
            sizeNow = px;
        }
    }
};

namespace {

/// A face read from its file as FreeType asks (the header, the tables, each glyph), not mapped
/// whole: a CJK font is some 20 MB, and every mapped page a glyph touched stays resident.
struct FileStream {
    FT_StreamRec rec{};
    int fd = -1;

    static unsigned long read(FT_Stream s, unsigned long offset, unsigned char* buffer, unsigned long count) {
        auto* self = static_cast<FileStream*>(s->descriptor.pointer);
        if (count == 0) return offset <= s->size ? 0 : 1;  // a seek: 0 is success
        unsigned long done = 0;
        while (done < count) {
            ssize_t n = ::pread(self->fd, buffer + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<unsigned long>(n);
        }
        return done;
    }
    static void close(FT_Stream s) { delete static_cast<FileStream*>(s->descriptor.pointer); }
    ~FileStream() {
        if (fd >= 0) ::close(fd);
    }
};

/// FT_New_Face, reading the file through a FileStream; FreeType closes it with the face.
FT_Error openFace(FT_Library lib, const std::string& path, long index, FT_Face* face) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* fs = new FileStream;
    fs->fd = fd;
    fs->rec.size = static_cast<unsigned long>(st.st_size);
    fs->rec.descriptor.pointer = fs;
    fs->rec.read = &FileStream::read;
    fs->rec.close = &FileStream::close;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &fs->rec;
    // On failure FreeType has closed the stream already (and so freed it).
    return FT_Open_Face(lib, &args, index, face);
}

struct Match {
    std::string file;
    int index = 0;
    int weight = 0;
};

#ifndef __ANDROID__
// Whether a font folder holds something that is neither a plain file nor a folder (a pipe, a
// socket, a device): fontconfig's scan opens every entry, and FreeType waits for ever on a pipe.
// stat does not open, so the look cannot block. Past `budget` entries the rest is taken as is.
bool holdsSpecialFiles(const std::filesystem::path& dir, std::size_t& budget) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (budget == 0) return false;
        --budget;
        std::error_code sec;
        auto type = it->status(sec).type();  // through links: a link to a pipe is a pipe
        if (type != fs::file_type::regular && type != fs::file_type::directory && type != fs::file_type::not_found) return true;
    }
    return false;
}

// The plain files of a font folder and its folders, as fontconfig would scan them.
void addPlainFiles(FcConfig* cfg, const std::filesystem::path& dir, std::size_t& budget) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (budget == 0) return;
        --budget;
        std::error_code sec;
        if (it->status(sec).type() == fs::file_type::regular && it->path().filename().string()[0] != '.')
            FcConfigAppFontAddFile(cfg, reinterpret_cast<const FcChar8*>(it->path().c_str()));
    }
}

std::string xmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::vector<std::string> listOf(FcStrList* list) {
    std::vector<std::string> out;
    if (!list) return out;
    while (FcChar8* s = FcStrListNext(list)) out.emplace_back(reinterpret_cast<const char*>(s));
    FcStrListDone(list);
    return out;
}

// The system's font configuration with its fonts, never opening what is not a plain file. A
// font folder holding one is left out of the scan, and its plain files are added one by one;
// the rest is as fontconfig has it (its rules, its caches).
FcConfig* loadFontConfig() {
    FcConfig* probe = FcInitLoadConfig();  // rules and folders read, no font scanned yet
    if (!probe) return nullptr;
    std::size_t budget = 20000;
    std::vector<std::string> clean, special;
    for (auto& dir : listOf(FcConfigGetFontDirs(probe))) (holdsSpecialFiles(dir, budget) ? special : clean).push_back(dir);
    if (special.empty()) {
        if (FcConfigBuildFonts(probe)) return probe;
        FcConfigDestroy(probe);
        return nullptr;
    }
    std::string xml = "<?xml version=\"1.0\"?><fontconfig>";
    for (auto& d : listOf(FcConfigGetConfigDirs(probe))) xml += "<include ignore_missing=\"yes\">" + xmlText(d) + "</include>";
    for (auto& d : listOf(FcConfigGetCacheDirs(probe))) xml += "<cachedir>" + xmlText(d) + "</cachedir>";
    for (auto& d : clean) xml += "<dir>" + xmlText(d) + "</dir>";
    xml += "</fontconfig>";
    FcConfigDestroy(probe);
    FcConfig* cfg = FcConfigCreate();
    if (!cfg) return nullptr;
    if (!FcConfigParseAndLoadFromMemory(cfg, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse) || !FcConfigBuildFonts(cfg)) {
        FcConfigDestroy(cfg);
        return nullptr;
    }
    budget = 20000;
    for (auto& d : special) addPlainFiles(cfg, d, budget);
    return cfg;
}

bool matchFont(FcConfig* cfg, const std::string& pattern, Match& out) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return false;
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* m = FcFontMatch(cfg, pat, &res);
    FcPatternDestroy(pat);
    if (!m) return false;
    FcChar8* f = nullptr;
    bool ok = FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch && f;
    if (ok) {
        out.file = reinterpret_cast<const char*>(f);
        int idx = 0, w = 0;
        if (FcPatternGetInteger(m, FC_INDEX, 0, &idx) == FcResultMatch) out.index = idx;
        if (FcPatternGetInteger(m, FC_WEIGHT, 0, &w) == FcResultMatch) out.weight = w;
    }
    FcPatternDestroy(m);
    return ok;
}
#endif

/// The face of a collection (.ttc) to use: the simplified-Chinese one when there is one
/// ("Noto Sans CJK SC" among JP, KR, TC…), else the first.
int simplifiedChineseFace(FT_Library lib, const std::string& file) {
    FT_Face probe = nullptr;
    if (FT_New_Face(lib, file.c_str(), -1, &probe) != 0) return 0;
    long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (long i = 0; i < faces && i < 64; ++i) {
        FT_Face f = nullptr;
        if (FT_New_Face(lib, file.c_str(), i, &f) != 0) continue;
        std::string family = f->family_name ? f->family_name : "";
        bool regularStyle = !(f->style_flags & FT_STYLE_FLAG_BOLD);
        FT_Done_Face(f);
        if (regularStyle && family.size() >= 3 && family.compare(family.size() - 3, 3, " SC") == 0) return static_cast<int>(i);
    }
    return 0;
}

// Packs the cache key: character in the low 24 bits, size from bit 24, bold at bit 40. Sizes stop
// at 512, so the fields can't overlap. 'A' (0x41) at 16 px bold gives 0x10010000041.
std::uint64_t key(char32_t cp, int px, bool bold) {
    return static_cast<std::uint64_t>(cp) | (static_cast<std::uint64_t>(px) << 24) | (static_cast<std::uint64_t>(bold) << 40);
}

// The built-in stroke font is stb_easy_font: ASCII, about 6 units per character and 10 per line.
constexpr float kBuiltinEm = 10.0f;

}  // namespace

FontSystem::FontSystem(Log& l, std::string family, std::string fontFile) : log(l) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library = lib;
    loadFaces(family, fontFile);
    atlas.push_back(std::make_unique<AtlasPage>());
}

// Faces go before the library that made them. Left to member destruction, they would be released
// after `FT_Done_FreeType` had already freed them.
FontSystem::~FontSystem() {
    regular.reset();
    bold.reset();
    fallback.reset();
    if (library) FT_Done_FreeType(static_cast<FT_Library>(library));
}

void FontSystem::loadFaces(const std::string& family, const std::string& fontFile) {
    if (!library) {
        log.warning("text: FreeType did not start; texts use the built-in font (install the package libfreetype6)");
        return;
    }
    auto lib = static_cast<FT_Library>(library);
    auto open = [&](const Match& m) -> std::unique_ptr<Face> {
        FT_Face f = nullptr;
        if (openFace(lib, m.file, m.index, &f) != 0) return nullptr;
        auto face = std::make_unique<Face>();
        face->face = f;
        return face;
    };
    auto takeRegular = [&](const Match& m) {
        regular = open(m);
        if (!regular) return false;
        file = m.file;
        // U+89C2 and U+770B: two of the game's everyday characters.
        cjk = FT_Get_Char_Index(regular->face, 0x89C2) != 0 && FT_Get_Char_Index(regular->face, 0x770B) != 0;
        return true;
    };
    // A font file named by the player, or the system's own on a phone: the bold is drawn from
    // the regular face.
    auto fromFile = [&](const std::string& path) {
        // FreeType would wait for ever on a pipe, or read a device: only a plain file is a font.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return false;
        Match m{path, simplifiedChineseFace(lib, path), 0};
        if (!takeRegular(m)) return false;
        bold = open(m);
        if (bold) bold->synthBold = true;
        return true;
    };
    if (!fontFile.empty() && !fromFile(fontFile))
        log.warning("text: cannot open the font file " + oneLine(fontFile, 200) + "; the default font is used");
#ifdef __ANDROID__
    // No fontconfig on a phone: its CJK font is at a fixed path (older phones: Droid's fallback).
    for (const char* path : {kPhoneCjkFont, "/system/fonts/DroidSansFallback.ttf"})
        if (!regular) fromFile(path);
    (void)family;
#else
    if (!regular) {
        // A private configuration, released when done: the process-wide one is never freed.
        FcConfig* cfg = loadFontConfig();
        Match m;
        if (cfg && matchFont(cfg, family, m) && takeRegular(m)) {
            Match b;
            if (matchFont(cfg, family + ":weight=bold", b) && b.weight >= FC_WEIGHT_BOLD && b.file != m.file) bold = open(b);
            if (!bold) {
                bold = open(m);
                if (bold) bold->synthBold = true;
            }
            Match s;
            if (matchFont(cfg, "sans-serif", s) && s.file != m.file) fallback = open(s);
        }
        if (cfg) FcConfigDestroy(cfg);
    }
#endif
    if (!cjk && regular && !fontFile.empty() && file == fontFile) {
        // The player's own choice: the system may well have a CJK font, this file has none.
        log.warning("text: the font file " + oneLine(fontFile, 200) +
                    " has no Chinese characters, which the game's texts need; name a CJK font file (--font, RAGBRAWL_FONT) or "
                    "leave it out for the system's");
    } else if (!cjk) {
        std::string what = regular ? "texts use " + file : "texts use the built-in font";
        log.warning("text: no CJK font found for \"" + family + "\"; " + what + " (install the package fonts-noto-cjk)");
    }
}

// Picks the face for a character and sets `index` to its glyph there. The fallback is used only
// when the primary face lacks the character and the fallback has it. Null means there is no
// regular face, and the caller turns to the built-in strokes.
FontSystem::Face* FontSystem::faceFor(char32_t cp, bool wantBold, unsigned& index) {
    Face* primary = wantBold && bold ? bold.get() : regular.get();
    if (!primary) return nullptr;
    index = FT_Get_Char_Index(primary->face, cp);
    if (index || !fallback) return primary;
    unsigned alt = FT_Get_Char_Index(fallback->face, cp);
    if (!alt) return primary;  // the primary's missing-glyph box
    index = alt;
    // The fallback has one face for both weights, so the flag is set anew at each use.
    fallback->synthBold = wantBold;
    return fallback.get();
}

float FontSystem::lineHeight(int px) {
    px = std::clamp(px, 1, 512);
    if (!regular) return px * 1.2f;
    regular->size(px);
    return static_cast<float>(regular->face->size->metrics.height) / 64.0f;
}

// Distance from a line's top to its baseline, with the font's extra line gap split evenly above
// and below. With ascender 15, descender −4 and height 23, the gap is 4 and the result 17.
// FreeType gives these in 1/64 pixel.
float FontSystem::ascender(int px) {
    px = std::clamp(px, 1, 512);
    if (!regular) return px * 0.9f;
    regular->size(px);
    auto& mt = regular->face->size->metrics;
    float asc = mt.ascender / 64.0f, desc = mt.descender / 64.0f, h = mt.height / 64.0f;
    return asc + (h - (asc - desc)) * 0.5f;
}

float FontSystem::advance(char32_t cp, int px, bool wantBold) {
    // Clamping before the key is built keeps the size inside its bits and lets out-of-range sizes
    // share one entry.
    px = std::clamp(px, 1, 512);
    if (cp == '\n' || cp == '\r' || cp == '\t') cp = ' ';
    auto k = key(cp, px, wantBold);
    if (auto it = advances.find(k); it != advances.end()) return it->second;
    float adv = 0;
    unsigned index = 0;
    if (Face* f = faceFor(cp, wantBold, index)) {
        f->size(px);
        if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT) == 0) {
            if (f->synthBold && wantBold) FT_GlyphSlot_Embolden(f->face->glyph);
            adv = f->face->glyph->advance.x / 64.0f;
        }
    } else {
        char s[2] = {cp < 128 && cp >= 32 ? static_cast<char>(cp) : '?', 0};
        // Scales from the 10-unit em: a 6-unit character at 20 px is 12 wide, or 13 in bold.
        adv = stb_easy_font_width(s) * px / kBuiltinEm + (wantBold ? 1 : 0);
    }
    advances.emplace(k, adv);
    return adv;
}

// Packs bitmaps left to right on shelves, with a one-pixel gap so neighbours don't touch. An empty
// bitmap, or one too big for a page, leaves `g` as it was, so the glyph keeps its advance without
// a picture.
void FontSystem::place(AtlasGlyph& g, int w, int h, const std::uint8_t* src, int pitch) {
    constexpr int kPad = 1;
    if (w <= 0 || h <= 0 || w + kPad > AtlasPage::kSize || h + kPad > AtlasPage::kSize) return;
    if (shelfX + w + kPad > AtlasPage::kSize) {
        shelfY += shelfH + kPad;
        shelfX = 0;
        shelfH = 0;
    }
    // Tested after the shelf change, because a new shelf starts lower. Earlier pages are not
    // filled any further.
    if (shelfY + h + kPad > AtlasPage::kSize) {
        atlas.push_back(std::make_unique<AtlasPage>());
        shelfX = shelfY = shelfH = 0;
    }
    AtlasPage& p = *atlas.back();
    for (int row = 0; row < h; ++row)
        std::memcpy(&p.pixels[static_cast<std::size_t>(shelfY + row) * AtlasPage::kSize + shelfX], src + row * pitch, w);
    // Changes with each write, so a holder of a copy of the page can tell it is stale.
    p.version++;
    g.page = static_cast<int>(atlas.size()) - 1;
    g.x = shelfX;
    g.y = shelfY;
    g.w = w;
    g.h = h;
    shelfX += w + kPad;
    shelfH = std::max(shelfH, h);
}

const AtlasGlyph& FontSystem::glyph(char32_t cp, int px, bool wantBold) {
    px = std::clamp(px, 1, 512);
    auto k = key(cp, px, wantBold);
    if (auto it = glyphs.find(k); it != glyphs.end()) return it->second;
    AtlasGlyph g;
    // Must come before the glyph is loaded below, since `advance` may load into the same face's
    // slot.
    g.advance = advance(cp, px, wantBold);
    unsigned index = 0;
    if (cp == ' ' || cp == '\n' || cp == '\r' || cp == '\t') {
        // nothing to draw
    } else if (Face* f = faceFor(cp, wantBold, index)) {
        f->size(px);
        if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT) == 0) {
            FT_GlyphSlot slot = f->face->glyph;
            if (f->synthBold && wantBold) FT_GlyphSlot_Embolden(slot);
            // A negative pitch means rows stored bottom up, which the row copy in `place` doesn't
            // handle.
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pitch >= 0) {
                g.bearingX = slot->bitmap_left;
                g.bearingY = slot->bitmap_top;
                place(g, static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows), slot->bitmap.buffer, slot->bitmap.pitch);
            }
        }
    } else {
        // Built-in stroke font: fill its quads into a small bitmap.
        char s[2] = {cp < 128 && cp >= 32 ? static_cast<char>(cp) : '?', 0};
        static char buf[4096];
        int quads = stb_easy_font_print(0, 0, s, nullptr, buf, sizeof buf);
        float sc = px / kBuiltinEm;
        // The extra column leaves room for the pixel that bold adds on the right.
        int w = std::max(1, static_cast<int>(std::ceil(g.advance))) + 1;
        int h = std::max(1, static_cast<int>(std::ceil(12 * sc)));
        std::vector<std::uint8_t> bmp(static_cast<std::size_t>(w) * h);
        for (int q = 0; q < quads; ++q) {
            // A quad is four 16-byte vertices, so floats 0 and 1 are its top left corner and
            // floats 8 and 9 the opposite one.
            const float* v = reinterpret_cast<const float*>(buf + q * 64);
            int x0 = static_cast<int>(v[0] * sc), y0 = static_cast<int>(v[1] * sc);
            int x1 = static_cast<int>(std::ceil(v[8] * sc)), y1 = static_cast<int>(std::ceil(v[9] * sc));
            if (wantBold) ++x1;
            for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
                for (int x = std::max(0, x0); x < std::min(w, x1); ++x) bmp[static_cast<std::size_t>(y) * w + x] = 255;
        }
        g.bearingX = 0;
        // The baseline lies 7 units below the top: 14 pixels at 20 px.
        g.bearingY = static_cast<int>(std::lround(7 * sc));
        place(g, w, h, bmp.data(), w);
    }
    // Glyphs that failed to load or render are cached as well, so they aren't tried again.
    return glyphs.emplace(k, g).first->second;
}

// ---- text layout ----

namespace {
// Includes the ideographic space U+3000. Line feeds are absent because `layoutText` splits on them
// first.
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

/// Punctuation that must not start a line.
bool closing(char32_t c) {
    static const char32_t set[] = {U'，', U'。', U'、', U'！', U'？', U'；', U'：', U'）', U'」', U'』', U'》', U'〉', U'】',
                                   U'…', U'.', U',', U'!', U'?', U';', U':', U')', U']', U'}', U'%'};
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}
}  // namespace

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

TextLayout layoutText(FontSystem& fonts, std::string_view utf8, const TextStyle& st) {
    TextLayout out;
    TextLayoutScratch scratch;
    layoutText(fonts, utf8, st, out, scratch);
    return out;
}

void layoutText(FontSystem& fonts, std::string_view utf8, const TextStyle& st, TextLayout& out, TextLayoutScratch& scratch) {
    out.glyphs.clear();
    out.lineWidths.clear();
    out.width = out.height = 0;
    std::size_t usedLines = 0;  // out.lines keeps its strings: each is cleared and filled again
    int px = std::clamp(st.px, 1, 512);
    std::u32string& text = scratch.text;
    decodeUtf8(utf8, text);
    bool wrap = st.horizontal == HorizontalWrapMode::Wrap;
    float maxW = std::max(0.0f, st.width);

    using Line = TextLayoutScratch::Line;
    std::vector<Line>& lines = scratch.lines;
    lines.clear();
    auto widthOf = [&](std::size_t b, std::size_t e) {
        while (e > b && isSpace(text[e - 1])) --e;  // a line's trailing blanks take no room
        float w = 0;
        for (std::size_t i = b; i < e; ++i) w += fonts.advance(text[i], px, st.bold);
        return w;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find(U'\n', start);
        std::size_t stop = nl == std::u32string::npos ? text.size() : nl;
        std::size_t b = start;
        // Greedy breaking within one paragraph.
        while (true) {
            float w = 0;
            std::size_t brk = 0;  // last allowed break before index brk (0: none yet)
            std::size_t i = b;
            for (; i < stop; ++i) {
                char32_t c = text[i];
                if (i > b && !closing(c) && (isSpace(text[i - 1]) || isCjk(c) || isCjk(text[i - 1])) && !isSpace(c)) brk = i;
                float a = fonts.advance(c, px, st.bold);
                if (wrap && i > b && !isSpace(c) && w + a > maxW + 0.01f) break;
                w += a;
            }
            if (i >= stop) {
                lines.push_back({b, stop, widthOf(b, stop)});
                break;
            }
            std::size_t cut = brk > b ? brk : i;  // no break point: cut the word
            lines.push_back({b, cut, widthOf(b, cut)});
            b = cut;
            while (b < stop && isSpace(text[b])) ++b;
            if (b >= stop) break;
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }

    float lh = fonts.lineHeight(px);
    float step = lh * st.lineSpacing;
    std::size_t shown = lines.size();
    if (st.vertical == VerticalWrapMode::Truncate) {
        shown = 0;
        while (shown < lines.size() && shown * step + lh <= st.height + 0.5f) ++shown;
    }
    float blockH = shown ? lh + (shown - 1) * step : 0;
    int va = static_cast<int>(st.alignment) / 3, ha = static_cast<int>(st.alignment) % 3;
    float top = va == 0 ? 0 : va == 1 ? (st.height - blockH) * 0.5f : st.height - blockH;
    float asc = fonts.ascender(px);
    for (std::size_t li = 0; li < shown; ++li) {
        const Line& L = lines[li];
        float x = ha == 0 ? 0 : ha == 1 ? (st.width - L.width) * 0.5f : st.width - L.width;
        float baseline = top + li * step + asc;
        if (usedLines == out.lines.size()) out.lines.emplace_back();
        std::string& s = out.lines[usedLines++];
        s.clear();
        std::size_t e = L.end;
        while (e > L.begin && isSpace(text[e - 1])) --e;
        for (std::size_t i = L.begin; i < L.end; ++i) {
            char32_t c = text[i];
            if (i < e) appendUtf8(s, c);
            out.glyphs.push_back({c, x, baseline});
            x += fonts.advance(c, px, st.bold);
        }
        out.lineWidths.push_back(L.width);
        out.width = std::max(out.width, L.width);
    }
    out.lines.resize(usedLines);
    out.height = blockH;
}

}  // namespace engine
