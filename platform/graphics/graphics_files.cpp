/*
 * Reads and writes the driver and font files as byte vectors, and fetches such files from disk
 * with a bound on their size. Each parser walks its bytes once from the front with a Reader and
 * gives nothing at the first field that does not fit. The encoders put out the same fields in the
 * same order, so a change to a format has to be made on both sides.
 */
#include "platform/graphics/graphics_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace graphics {
namespace {

constexpr char kDriverMagic[8] = {'D', 'P', 'G', 'D', 'R', 'V', '\r', '\n'};
constexpr char kFontMagic[8] = {'D', 'P', 'F', 'O', 'N', 'T', '\r', '\n'};
constexpr int kVersion = 1;
constexpr size_t kFontHeaderSize = 16;

// A forward cursor over bytes it does not own. U8, S8 and U16 do not check the length, so a parser
// has to establish it first.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // Subtracting keeps a huge n from wrapping round, as at_ + n could; it relies on at_ never
    // passing the end.
    bool Has(size_t n) const { return bytes_.size() - at_ >= n; }
    uint8_t U8() { return bytes_[at_++]; }
    int8_t S8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // order. Bytes 0x80 0x02 give 640.
        uint16_t lo = U8();
        return static_cast<uint16_t>(lo | U8() << 8);
    }
    bool Magic(const char (&magic)[8]) {
        if (!Has(8) || std::memcmp(bytes_.data() + at_, magic, 8) != 0) return false;
        at_ += 8;
        return true;
    }
    size_t at() const { return at_; }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

void Put16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
}

// A file's bytes, starting with its magic.
std::vector<uint8_t> StartWith(const char (&magic)[8]) {
    return std::vector<uint8_t>(std::begin(magic), std::end(magic));
}

}  // namespace

const Glyph* StrokedFont::Find(uint8_t code) const {
    // Signed, so that a code below `first` gives a negative index and not a huge one.
    int index = code - first;
    if (index < 0 || index >= static_cast<int>(glyphs.size())) return nullptr;
    return &glyphs[static_cast<size_t>(index)];
}

std::optional<DriverInfo> ParseDriverFile(std::span<const uint8_t> bytes) {
    // This one test covers all the reads below: 8 bytes of magic, six 2-byte numbers and 48 of
    // palette make 68.
    if (bytes.size() != kDriverFileSize) return std::nullopt;
    Reader in(bytes);
    if (!in.Magic(kDriverMagic) || in.U16() != kVersion) return std::nullopt;
    DriverInfo info;
    info.driver = in.U16();
    info.mode = in.U16();
    info.width = in.U16();
    info.height = in.U16();
    if (in.U16() != info.palette.size()) return std::nullopt;
    for (auto& rgb : info.palette) {
        rgb.r = in.U8();
        rgb.g = in.U8();
        rgb.b = in.U8();
    }
    return info;
}

std::vector<uint8_t> EncodeDriverFile(const DriverInfo& info) {
    std::vector<uint8_t> out = StartWith(kDriverMagic);
    Put16(out, kVersion);
    Put16(out, info.driver);
    Put16(out, info.mode);
    Put16(out, info.width);
    Put16(out, info.height);
    Put16(out, static_cast<int>(info.palette.size()));
    for (const auto& rgb : info.palette) out.insert(out.end(), {rgb.r, rgb.g, rgb.b});
    return out;
}

std::optional<StrokedFont> ParseFontFile(std::span<const uint8_t> bytes) {
    Reader in(bytes);
    // After the magic, the 8 header bytes left are checked together, before U16 reads the first of
    // them.
    if (!in.Magic(kFontMagic) || !in.Has(kFontHeaderSize - 8) || in.U16() != kVersion) {
        return std::nullopt;
    }
    StrokedFont font;
    font.first = in.U8();
    int count = in.U8();
    font.ascent = in.U8();
    font.descent = in.U8();
    // The last code, first + count - 1, must fit in a byte: 32 with 224 glyphs just passes, with
    // 225 it does not.
    if (in.U16() != bytes.size() || font.first + count > 256) return std::nullopt;
    font.glyphs.resize(static_cast<size_t>(count));
    for (auto& glyph : font.glyphs) {
        if (!in.Has(3)) return std::nullopt;
        glyph.advance = in.U8();
        size_t n = in.U16();
        // Checked before reserving, so a false count cannot ask for more points than the remaining
        // bytes could hold.
        if (!in.Has(3 * n)) return std::nullopt;
        glyph.points.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            int8_t x = in.S8();
            int8_t y = in.S8();
            uint8_t pen = in.U8();
            if (pen > 1) return std::nullopt;
            glyph.points.push_back({x, y, pen == 1});
        }
    }
    // Bytes left over after the last glyph mean the glyph count and the contents disagree.
    if (in.at() != bytes.size()) return std::nullopt;
    return font;
}

std::vector<uint8_t> EncodeFontFile(const StrokedFont& font) {
    std::vector<uint8_t> out = StartWith(kFontMagic);
    Put16(out, kVersion);
    out.push_back(static_cast<uint8_t>(font.first));
    out.push_back(static_cast<uint8_t>(font.glyphs.size()));
    out.push_back(static_cast<uint8_t>(font.ascent));
    out.push_back(static_cast<uint8_t>(font.descent));
    Put16(out, 0);  // size, patched below
    for (const auto& glyph : font.glyphs) {
        out.push_back(static_cast<uint8_t>(glyph.advance));
        Put16(out, static_cast<int>(glyph.points.size()));
        for (const auto& p : glyph.points) {
            out.insert(out.end(), {static_cast<uint8_t>(p.x), static_cast<uint8_t>(p.y),
                                   static_cast<uint8_t>(p.draw ? 1 : 0)});
        }
    }
    // The total is known only now. Its field follows the magic (8), the version (2) and four
    // single bytes, hence offset 14.
    out[14] = static_cast<uint8_t>(out.size() & 0xFF);
    out[15] = static_cast<uint8_t>(out.size() >> 8 & 0xFF);
    return out;
}

std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path) {
    // Opened without waiting (a FIFO would wait for a writer), then read only
    // when it is a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    // Asked of the open descriptor, not the path, so the file checked is the one read.
    bool failed = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    // The extra byte makes an oversized file come back as 65537 bytes, a length that neither the
    // fixed driver size nor a 16-bit size field can match.
    std::vector<uint8_t> bytes(failed ? 0 : kMaxFileSize + 1);
    size_t n = 0;
    while (!failed && n < bytes.size()) {
        ssize_t got = ::read(fd, bytes.data() + n, bytes.size() - n);
        if (got == 0) break;
        if (got > 0) {
            n += static_cast<size_t>(got);
        } else if (errno != EINTR) {
            // An interrupted read is simply tried again; another error discards what was read so
            // far.
            failed = true;
        }
    }
    ::close(fd);
    if (failed) return std::nullopt;
    bytes.resize(n);
    return bytes;
}

}  // namespace graphics
