// The zip container: the central directory read here, each member inflated
// with zlib and checked as Python's zipfile checks it.
// Anything zipfile might read differently (zip64, encryption, other
// compression methods, duplicate names, a comment, data before the archive)
// falls back.
#include "zip.hpp"

#include "fallback.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include <zlib.h>

namespace fastread {

namespace {

std::uint32_t u16(std::string_view d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8;
}
std::uint32_t u32(std::string_view d, std::size_t at) { return u16(d, at) | u16(d, at + 2) << 16; }

struct Entry {
    std::string name;
    std::uint32_t flags, method, crc, csize, usize, offset;
    std::size_t end;  // where the next local header (or the central directory) starts
};

// Raw deflate of a member, straight into `out`, which holds the directory's
// size: the stream must end there, having filled it exactly (a longer one
// runs out of room, a shorter one ends early).
// A stream with more to give once `out` is full lies about its size: where
// that lie could cost python-pptx's zipfile much memory (see
// may_inflate_past), the member `name` is refused here, as tessaly.opener
// refuses it; otherwise the deck falls back and zipfile's CRC check fails it.
void inflate_member(std::string_view packed, std::string& out, const std::string* name) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) fall_back("zlib init failed");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.avail_out == 0;
    bool more = false;
    if (!whole && name != nullptr && z.avail_out == 0 && rc != Z_STREAM_END && rc != Z_DATA_ERROR &&
        may_inflate_past(packed.size(), out.size())) {
        unsigned char next = 0;
        z.next_out = &next;
        z.avail_out = 1;
        (void)inflate(&z, Z_FINISH);
        more = z.avail_out == 0;
    }
    inflateEnd(&z);
    if (more) inflates_past(*name, out.size());
    if (!whole) fall_back("member does not inflate to its size");
}

std::uint32_t crc_of(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

}  // namespace

Archive::Archive(std::string_view d, const Limits& limits) {
    // End of central directory record: the last 22 bytes, else (an archive
    // comment follows it) the last "PK\5\6" within 64 KiB of the end, as
    // zipfile's _EndRecData finds it.
    if (d.size() < 22) fall_back("not a zip archive");
    std::size_t eocd = d.size() - 22;
    if (u32(d, eocd) != 0x06054b50 || u16(d, eocd + 20) != 0) {
        const std::size_t from = d.size() > 65536 + 22 ? d.size() - 65536 - 22 : 0;
        const std::size_t found = d.rfind(std::string_view("PK\x05\x06", 4));
        if (found == std::string_view::npos || found < from || found + 22 > d.size()) fall_back("not a zip archive");
        eocd = found;
    }
    if (u16(d, eocd + 4) != 0 || u16(d, eocd + 6) != 0) fall_back("multi-disk zip");
    const std::uint32_t cd_size = u32(d, eocd + 12), cd_offset = u32(d, eocd + 16);
    if (cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF || u16(d, eocd + 10) == 0xFFFF) fall_back("zip64 archive");
    if (static_cast<std::uint64_t>(cd_offset) + cd_size != eocd) fall_back("data before or inside the zip archive");
    if (eocd >= 20 && u32(d, eocd - 20) == 0x07064b50) fall_back("zip64 archive");

    std::vector<Entry> entries;
    std::unordered_set<std::string> names;
    std::size_t at = cd_offset;
    while (at < eocd) {
        if (at + 46 > eocd || u32(d, at) != 0x02014b50) fall_back("bad central directory");
        Entry e{};
        if (u16(d, at + 6) > 63) fall_back("zip version zipfile does not read");
        e.flags = u16(d, at + 8);
        e.method = u16(d, at + 10);
        e.crc = u32(d, at + 16);
        e.csize = u32(d, at + 20);
        e.usize = u32(d, at + 24);
        const std::size_t name_len = u16(d, at + 28), extra_len = u16(d, at + 30), comment_len = u16(d, at + 32);
        e.offset = u32(d, at + 42);
        if (at + 46 + name_len + extra_len + comment_len > eocd) fall_back("bad central directory");
        e.name.assign(d.substr(at + 46, name_len));
        // Extra fields: well formed, and none of them zip64.
        for (std::size_t x = at + 46 + name_len, xend = x + extra_len; x < xend;) {
            if (x + 4 > xend) fall_back("bad zip extra field");
            const std::uint32_t id = u16(d, x), len = u16(d, x + 2);
            if (id == 1) fall_back("zip64 archive");
            if (id == 0x7075) fall_back("zip unicode path field");  // zipfile would rename the member
            if (x + 4 + len > xend) fall_back("bad zip extra field");
            x += 4 + len;
        }
        at += 46 + name_len + extra_len + comment_len;
        for (unsigned char ch : e.name)
            if (ch == 0 || ch >= 0x80) fall_back("zip member name not plain ASCII");
        if (e.flags & ~0x080Eu) fall_back("encrypted or unusual zip member");
        if (e.method != 0 && e.method != 8) fall_back("zip compression method other than deflate");
        if (e.csize == 0xFFFFFFFF || e.usize == 0xFFFFFFFF || e.offset == 0xFFFFFFFF) fall_back("zip64 archive");
        if (!names.insert(e.name).second) fall_back("duplicate zip member");
        entries.push_back(std::move(e));
    }

    // Before anything is inflated: a member inflates to no more than its
    // declared size (inflate_member has no room for more).
    SizeCheck sizes(limits);
    for (const Entry& e : entries) sizes.member(e.name, e.csize, e.usize, e.method != 0);
    sizes.finish();

    // zipfile refuses a member whose data runs into the next one ("Overlapped entries").
    std::vector<Entry*> by_offset;
    for (Entry& e : entries) by_offset.push_back(&e);
    std::sort(by_offset.begin(), by_offset.end(), [](const Entry* a, const Entry* b) { return a->offset > b->offset; });
    std::size_t end = cd_offset;
    for (Entry* e : by_offset) {
        if (e->offset >= end) fall_back("zip members sharing their data");
        e->end = end;
        end = e->offset;
    }

    for (const Entry& e : entries) {
        // Local header: its name must be the central directory's, as zipfile checks.
        const std::size_t h = e.offset;
        if (h + 30 > cd_offset || u32(d, h) != 0x04034b50) fall_back("bad zip local header");
        const std::size_t name_len = u16(d, h + 26), extra_len = u16(d, h + 28);
        if (h + 30 + name_len > cd_offset || d.substr(h + 30, name_len) != e.name) fall_back("bad zip local header");
        const std::size_t start = h + 30 + name_len + extra_len;
        if (start + e.csize > e.end) fall_back("zip member overruns the next one");
        if (e.method == 0 && e.csize != e.usize) fall_back("stored zip member of two sizes");
        const Span span{start, e.csize, e.usize, e.method == 8, e.crc};
        members_.emplace(e.name, read(d, span, &e.name));
        spans_.emplace(e.name, span);
    }
}

std::string Archive::read(std::string_view d, const Span& span, const std::string* name) {
    if (span.start > d.size() || span.packed > d.size() - span.start) fall_back("zip member outside the archive");
    std::string_view packed = d.substr(span.start, span.packed);
    std::string data;
    if (!span.deflated) {
        data.assign(packed);
    } else {
        data.resize(span.size);
        inflate_member(packed, data, name);
    }
    if (crc_of(data) != span.crc) fall_back("zip member CRC mismatch");
    return data;
}

const Archive::Span* Archive::span(const std::string& name) const {
    auto found = spans_.find(name);
    return found == spans_.end() ? nullptr : &found->second;
}

const std::string* Archive::member(const std::string& name) const {
    auto found = members_.find(name);
    return found == members_.end() ? nullptr : &found->second;
}

}  // namespace fastread
