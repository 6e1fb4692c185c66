// Pillow's identification of PNG, JPEG and metafile bytes, step by step as
// its openers take them (PngImagePlugin.PngImageFile._open, JpegImagePlugin's
// JpegImageFile._open and jpeg_factory, WmfImagePlugin's
// WmfStubImageFile._open), with Pillow's module settings at
// their defaults (the caller checks them).  Any step where Pillow would raise,
// warn, or go on to another plugin leaves the answer uncertain.
#include "imagetype.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <zlib.h>

namespace fastread {

namespace {

std::uint32_t be16(std::string_view d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1]));
}
std::uint32_t be32(std::string_view d, std::size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }
std::uint32_t le16(std::string_view d, std::size_t at) { return be16(d, at) >> 8 | (be16(d, at) & 0xFF) << 8; }
unsigned byte(std::string_view d, std::size_t at) { return static_cast<unsigned char>(d[at]); }
bool starts(std::string_view d, std::string_view prefix) { return d.substr(0, prefix.size()) == prefix; }

// _decompression_bomb_check and Image.__init__'s size test: a positive size
// within MAX_IMAGE_PIXELS (beyond it Pillow warns, beyond twice it raises).
bool plain_size(unsigned long long width, unsigned long long height) {
    return width > 0 && height > 0 && width * height <= pillow_max_image_pixels;
}

// SpiderImagePlugin.isSpiderHeader over the first 27 floats, read with the
// given byte order: true for a header, or for values too large to follow here.
bool spider_header(std::string_view d, bool big_endian) {
    auto value = [&](int i) {  // h[i], the header counted from 1
        std::uint32_t bits = be32(d, static_cast<std::size_t>(i - 1) * 4);
        if (!big_endian) bits = (bits >> 24) | ((bits >> 8) & 0xFF00) | ((bits << 8) & 0xFF0000) | (bits << 24);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return static_cast<double>(f);
    };
    // isInt: int(f) succeeds (f is finite) and leaves no fraction.
    for (int i : {1, 2, 5, 12, 13, 22, 23}) {
        const double f = value(i);
        if (!std::isfinite(f) || std::trunc(f) != f) return false;
    }
    const double iform = value(5);
    if (iform != 1 && iform != 3 && iform != -11 && iform != -12 && iform != -21 && iform != -22) return false;
    const double labrec = value(13), labbyt = value(22), lenbyt = value(23);
    constexpr double bound = 1 << 30;
    if (std::fabs(labrec) > bound || std::fabs(labbyt) > bound || std::fabs(lenbyt) > bound) return true;
    const auto product = static_cast<long long>(labrec) * static_cast<long long>(lenbyt);
    return static_cast<long long>(labbyt) == product && product != 0;  // isSpiderHeader returns labbyt
}

// Whether a plugin other than PNG's or JPEG's might take the bytes first,
// whatever order the plugins were registered in: one whose prefix test (run
// on the first 16 bytes) accepts them, or one without a test whose opener
// would succeed.  The tests that PNG's and JPEG's fixed leading bytes cannot
// pass are left out; IM, IMT and IPTC refuse anything starting with byte
// 0x89, 0xFF, 0x01 or 0xD7 at their first checks.
bool another_plugin_may_take(std::string_view d) {
    const std::string_view prefix = d.substr(0, 16);
    // FLI: frame type at 4 and flags at 14.
    if (prefix.size() >= 16 && (le16(prefix, 4) == 0xAF11 || le16(prefix, 4) == 0xAF12) &&
        (le16(prefix, 14) == 0 || le16(prefix, 14) == 3))
        return true;
    // GBR: header size at 0 (at least 20) and version 1 or 2 at 4.
    if (prefix.size() >= 8 && be32(prefix, 0) >= 20 && (be32(prefix, 4) == 1 || be32(prefix, 4) == 2)) return true;
    // AVIF (and HEIF-like brands): "ftyp" at 4.
    if (prefix.size() >= 8 && prefix.substr(4, 4) == "ftyp") return true;
    // TGA: no prefix test; its opener's first checks (colour map type, size, depth).
    if (d.size() >= 18 && byte(d, 1) <= 1 && le16(d, 12) > 0 && le16(d, 14) > 0) {
        const unsigned depth = byte(d, 16);
        if (depth == 1 || depth == 8 || depth == 16 || depth == 24 || depth == 32) return true;
    }
    // PCD: no prefix test; "PCD_" at 2048.
    if (d.size() >= 2052 && d.substr(2048, 4) == "PCD_") return true;
    // SPIDER: no prefix test; 27 floats of a plausible header.
    if (d.size() >= 108 && (spider_header(d, true) || spider_header(d, false))) return true;
    return false;
}

// PngImageFile._open, up to the first IDAT chunk.
bool png(std::string_view d) {
    std::size_t at = 8;
    unsigned long long width = 0, height = 0;
    // The mode IHDR's bit depth and colour type give (_MODES), as tRNS reads it.
    enum class Mode { None, One, L, I16, RGB, P, Other } mode = Mode::None;
    unsigned long long text = 0;
    for (;;) {
        if (at + 8 > d.size()) return false;  // a short chunk id fails is_cid
        const std::uint32_t length = be32(d, at);
        const std::string_view cid = d.substr(at + 4, 4);
        at += 8;
        for (char ch : cid)  // rb"\w\w\w\w"
            if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'))
                return false;
        if (cid == "IDAT") break;  // the image data starts: the header is read
        if (length > d.size() - at) return false;  // _safe_read: "Truncated File Read"
        const std::string_view s = d.substr(at, length);
        at += length;
        if (cid == "IHDR") {
            if (length < 13) return false;
            width = be32(s, 0), height = be32(s, 4);
            const unsigned depth = byte(s, 8), colour = byte(s, 9);
            if (colour == 0 && depth == 1) mode = Mode::One;
            else if (colour == 0 && (depth == 2 || depth == 4 || depth == 8)) mode = Mode::L;
            else if (colour == 0 && depth == 16) mode = Mode::I16;
            else if (colour == 2 && (depth == 8 || depth == 16)) mode = Mode::RGB;
            else if (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) mode = Mode::P;
            else if ((colour == 4 || colour == 6) && (depth == 8 || depth == 16)) mode = Mode::Other;
            else return false;  // a pair _MODES lacks is passed over there: not followed here
            if (byte(s, 11) != 0) return false;  // "unknown filter category"
        } else if (cid == "tRNS") {
            if ((mode == Mode::One || mode == Mode::L || mode == Mode::I16) && length < 2) return false;
            if (mode == Mode::RGB && length < 6) return false;
        } else if (cid == "gAMA") {
            if (length < 4) return false;
        } else if (cid == "cHRM") {
            if (length < 32) return false;
        } else if (cid == "sRGB") {
            if (length < 1) return false;
        } else if (cid == "pHYs") {
            if (length < 9) return false;
        } else if (cid == "tEXt") {
            text += length;  // at least what check_text_memory counts
            if (text > 64ull * 1024 * 1024) return false;
        } else if (cid == "iCCP" || cid == "IEND" || cid == "zTXt" || cid == "iTXt" || cid == "eXIf" || cid == "acTL" ||
                   cid == "fcTL" || cid == "fdAT") {
            return false;  // decompression, animation or an early end: not followed here
        }
        // PLTE and chunks without a handler are only read.  Then the CRC.
        if (d.size() - at < 4) return false;
        std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(cid.data()), 4));
        crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
        if (crc != be32(d, at)) return false;
        at += 4;
    }
    return mode != Mode::None && plain_size(width, height);
}

// JpegImageFile._open up to the first scan, and jpeg_factory.
bool jpeg(std::string_view d) {
    std::size_t at = 3;
    bool has_byte = true;  // `s`, one byte here: 0xFF after the SOI
    unsigned current = 0xFF;
    bool sof = false, sos = false, dpi = false, exif = false;
    unsigned long long width = 0, height = 0;
    bool short_icc = false;
    auto next = [&] {
        has_byte = at < d.size();
        if (has_byte) current = byte(d, at++);
    };
    // A marker segment: its length, then that many bytes less two (none when
    // the length is below 3).  Missing bytes make Pillow raise.
    auto segment = [&](std::string_view& s) {
        if (d.size() - at < 2) return false;
        const long long n = static_cast<long long>(be16(d, at)) - 2;
        at += 2;
        if (n <= 0) {
            s = {};
            return true;
        }
        if (static_cast<unsigned long long>(n) > d.size() - at) return false;
        s = d.substr(at, static_cast<std::size_t>(n));
        at += static_cast<std::size_t>(n);
        return true;
    };
    while (has_byte) {
        if (current != 0xFF) {  // junk between markers
            next();
            continue;
        }
        if (at >= d.size()) break;
        const unsigned marker = 0xFF00 | byte(d, at++);
        if (marker == 0xFFFF) continue;  // padding: `s` is 0xFF again
        if (marker == 0xFF00) {
            next();
            continue;
        }
        if (marker < 0xFFC0) return false;  // "no marker found"
        std::string_view s;
        const bool is_sof = (marker >= 0xFFC0 && marker <= 0xFFCF && marker != 0xFFC4 && marker != 0xFFC8 && marker != 0xFFCC) ||
                            marker == 0xFFDE;
        const bool skip = marker == 0xFFC4 || marker == 0xFFCC || marker == 0xFFDA || marker == 0xFFDC ||
                          marker == 0xFFDD || marker == 0xFFDF;
        if (is_sof) {
            if (!segment(s) || s.size() < 6) return false;
            if (byte(s, 0) != 8) return false;  // "cannot handle N-bit layers"
            const unsigned layers = byte(s, 5);
            if (layers != 1 && layers != 3 && layers != 4) return false;
            if (short_icc) return false;  // icclist[0][13] may be out of range
            if ((s.size() - 6) % 3 != 0) return false;  // a component entry cut short
            width = be16(s, 3), height = be16(s, 1);
            sof = true;
        } else if (skip || marker == 0xFFFE) {
            if (!segment(s)) return false;
        } else if (marker == 0xFFDB) {  // DQT: whole tables
            if (!segment(s)) return false;
            while (!s.empty()) {
                const std::size_t table = 1 + (byte(s, 0) / 16 == 0 ? 1 : 2) * 64;
                if (s.size() < table) return false;
                s.remove_prefix(table);
            }
        } else if (marker >= 0xFFE0 && marker <= 0xFFEF) {  // APPn
            if (!segment(s)) return false;
            if (marker == 0xFFE0 && starts(s, "JFIF")) {
                if (s.size() < 7) return false;
                if (s.size() >= 12 && (byte(s, 7) == 1 || byte(s, 7) == 2)) dpi = true;
            } else if (marker == 0xFFE1 && starts(s, std::string_view("Exif\0\0", 6))) {
                exif = true;
            } else if (marker == 0xFFE2 && starts(s, std::string_view("ICC_PROFILE\0", 12))) {
                if (s.size() < 14) short_icc = true;
            } else if (marker == 0xFFED && starts(s, std::string_view("Photoshop 3.0\0", 14))) {
                // The resource blocks; struct.error ends the walk quietly, an IndexError does not.
                std::size_t offset = 14;
                while (s.substr(offset < s.size() ? offset : s.size(), 4) == "8BIM") {
                    offset += 4;
                    if (offset + 2 > s.size()) break;
                    const std::uint32_t code = be16(s, offset);
                    offset += 2;
                    if (offset >= s.size()) return false;
                    offset += 1 + byte(s, offset);
                    offset += offset & 1;
                    if (offset + 4 > s.size()) break;
                    const std::size_t size = be32(s, offset);
                    offset += 4;
                    if (code == 0x03ED) {
                        const std::size_t available = offset < s.size() ? s.size() - offset : 0;
                        if ((size < available ? size : available) < 14) break;
                    }
                    offset += size;
                    offset += offset & 1;
                }
            } else if (marker == 0xFFEE && starts(s, "Adobe")) {
                if (s.size() < 7) return false;
            } else if (marker == 0xFFE2 && starts(s, std::string_view("MPF\0", 4))) {
                return false;  // a multi-picture file may open as MPO
            }
        }
        // Markers without a handler (RSTn, SOI, EOI, JPG, JPGn) are passed over.
        if (marker == 0xFFDA) {
            sos = true;
            break;
        }
        next();
    }
    // Without a scan the file may still open; not followed here.  Nor is the
    // EXIF resolution read when no JFIF density gave one.
    if (!sos || !sof || (exif && !dpi)) return false;
    return plain_size(width, height);
}

std::int32_t s16(std::string_view d, std::size_t at) { return static_cast<std::int16_t>(le16(d, at)); }
std::int32_t s32(std::string_view d, std::size_t at) {
    return static_cast<std::int32_t>(le16(d, at) | le16(d, at + 2) << 16);
}

// WmfStubImageFile._open on its first 44 bytes, for a placeable WMF or an EMF;
// Pillow has no handler to draw them on this platform, so nothing else is read.
bool metafile(std::string_view d) {
    const std::string_view s = d.substr(0, 44);
    long long width = 0, height = 0;
    if (starts(s, std::string_view("\xd7\xcd\xc6\x9a\0\0", 6))) {
        if (s.size() < 26) return false;
        const long long inch = le16(s, 14);
        if (inch == 0) return false;  // "Invalid inch", a ValueError
        // ((x1 - x0) * 72 // inch, (y1 - y0) * 72 // inch), floor division
        auto floor_div = [](long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
        width = floor_div((s16(s, 10) - s16(s, 6)) * 72LL, inch);
        height = floor_div((s16(s, 12) - s16(s, 8)) * 72LL, inch);
        if (s.substr(22, 4) != std::string_view("\x01\0\t\0", 4)) return false;  // "Unsupported WMF file format"
    } else if (starts(s, std::string_view("\x01\0\0\0", 4)) && s.size() == 44 && s.substr(40, 4) == " EMF") {
        width = static_cast<long long>(s32(s, 16)) - s32(s, 8);
        height = static_cast<long long>(s32(s, 20)) - s32(s, 12);
        // The resolution divides by the frame's width and height.
        if (s32(s, 32) == s32(s, 24) || s32(s, 36) == s32(s, 28)) return false;
    } else {
        return false;
    }
    // Without a handler a size of 0 would still open; taken as uncertain, as it is where one is installed.
    return width > 0 && height > 0 &&
           plain_size(static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
}

}  // namespace

std::optional<std::string_view> image_ext(std::string_view blob) {
    if (another_plugin_may_take(blob)) return std::nullopt;
    if (starts(blob, "\x89PNG\r\n\x1a\n")) return png(blob) ? std::optional<std::string_view>("png") : std::nullopt;
    if (starts(blob, "\xff\xd8\xff")) return jpeg(blob) ? std::optional<std::string_view>("jpg") : std::nullopt;
    // No plugin loaded before all are (BMP, GIF, JPEG, PPM, PNG) takes a metafile's first bytes.
    if (starts(blob, std::string_view("\xd7\xcd\xc6\x9a\0\0", 6)) || starts(blob, std::string_view("\x01\0\0\0", 4)))
        return metafile(blob) ? std::optional<std::string_view>("wmf") : std::nullopt;
    return std::nullopt;
}

}  // namespace fastread
