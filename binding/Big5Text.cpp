/*
 * Converts text between UTF-8 and Big5-HKSCS through iconv, and passes text that is pure ASCII
 * through unchanged. Both directions take a per-thread descriptor from converter(), which resets
 * it first. They then run the input through a scratch buffer in chunks and append each chunk's
 * output. toBig5 stops at the first character it cannot convert and reports it, while fromBig5
 * replaces each bad byte with U+FFFD and goes on.
 */
#include "Big5Text.h"

#include <errno.h>
#include <iconv.h>

#include <vector>

namespace {

// iconv descriptors are not thread-safe and costly to open (reports convert
// thousands of short texts): each thread keeps one per direction, put back
// to its initial shift state before each conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

Converter& converter(bool toBig5Direction) {
    thread_local Converter toBig5Conv("BIG5-HKSCS", "UTF-8");
    thread_local Converter fromBig5Conv("UTF-8", "BIG5-HKSCS");
    Converter& c = toBig5Direction ? toBig5Conv : fromBig5Conv;
    // A call with null input puts the descriptor back to its initial shift state, so state left by
    // an earlier failed conversion does not carry into this one.
    if (c.ok()) iconv(c.get(), nullptr, nullptr, nullptr, nullptr);
    return c;
}

// Plain ASCII is the same in both encodings (identity cards, numbers).
bool isAscii(std::string_view text) {
    for (unsigned char ch : text)
        if (ch >= 0x80) return false;
    return true;
}

size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // Checks the UTF-8 lead-byte patterns: for example 0xE4 >> 4 is 14, so a three-byte character.
    // Continuation bytes and invalid bytes count as 1.
    if ((lead >> 5) == 6) return 2;
    if ((lead >> 4) == 14) return 3;
    if ((lead >> 3) == 30) return 4;
    return 1;
}

}  // namespace

std::optional<std::string> toBig5(std::string_view utf8, std::string* badChar) {
    if (isAscii(utf8)) return std::string(utf8);
    Converter& conv = converter(true);
    if (!conv.ok()) return std::nullopt;
    std::string out;
    std::vector<char> buf(utf8.size() * 2 + 16);
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    while (true) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        size_t rc = inLeft ? iconv(conv.get(), &in, &inLeft, &o, &oLeft) : iconv(conv.get(), nullptr, nullptr, &o, &oLeft);
        out.append(buf.data(), o - buf.data());
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                // Flush a pending combining sequence, then we are done.
                o = buf.data();
                oLeft = buf.size();
                iconv(conv.get(), nullptr, nullptr, &o, &oLeft);
                out.append(buf.data(), o - buf.data());
                return out;
            }
            continue;
        }
        // The output buffer was full. Its bytes are already appended, so the loop reuses the
        // buffer and iconv resumes at the advanced input pointer.
        if (errno == E2BIG) continue;
        if (badChar) {
            // in points at the refused character. An emoji lead byte 0xF0 gives 4, clipped to the
            // bytes that remain.
            size_t n = std::min(utf8Length(static_cast<unsigned char>(*in)), inLeft);
            *badChar = std::string(in, n);
        }
        return std::nullopt;
    }
}

std::string fromBig5(std::string_view big5) {
    if (isAscii(big5)) return std::string(big5);
    Converter& conv = converter(false);
    std::string out;
    // When the descriptor could not be opened, the result is an empty string.
    if (!conv.ok()) return out;
    std::vector<char> buf(big5.size() * 4 + 16);
    char* in = const_cast<char*>(big5.data());
    size_t inLeft = big5.size();
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        size_t rc = iconv(conv.get(), &in, &inLeft, &o, &oLeft);
        out.append(buf.data(), o - buf.data());
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            out += "\xEF\xBF\xBD";  // U+FFFD
            // Skips one byte and resumes right after it, so each undecodable byte yields exactly
            // one U+FFFD.
            in++;
            inLeft--;
        }
    }
    char* o = buf.data();
    size_t oLeft = buf.size();
    // Writes out any shift state still pending once all input is consumed.
    iconv(conv.get(), nullptr, nullptr, &o, &oLeft);
    out.append(buf.data(), o - buf.data());
    return out;
}

std::string big5RefusalMessage(const std::string& badChar) {
    return "「" + badChar + "」不能儲存, 請改用繁體中文字.";
}
