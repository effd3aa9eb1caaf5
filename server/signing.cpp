/*
 * Builds the text a request's signature covers, checks Ed25519 signatures with libsodium, hashes
 * bytes and vets display names. Keys and signatures arrive as hex and pass through isHex and
 * fromHex into fixed buffers before the check. A name is decoded character by character, refused
 * at the first bad one, then trimmed and measured. Nothing is kept between calls.
 */
#include "server/signing.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace server {
namespace {

constexpr std::size_t kMaxNameLength = 24;

// isHex runs first because sodium_hex2bin also takes capitals; this way a key has one accepted
// spelling. `out` must have room for `size` bytes.
bool fromHex(std::string_view hex, unsigned char* out, std::size_t size) {
    std::size_t written = 0;
    return isHex(hex, 2 * size) &&
           sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &written, nullptr) == 0 &&
           written == size;
}

// Decodes one UTF-8 character at `at`, moving past it; none for a malformed, overlong or
// surrogate sequence.
std::optional<char32_t> nextChar(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    // Refuses a stray continuation byte as lead, and a sequence whose last byte would lie past the
    // end.
    if (extra < 0 || at + std::size_t(extra) >= text.size()) return {};
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 bytes to follow. C3
    // A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(text[at + std::size_t(i)]);
        if ((b >> 6) != 2) return {};
        c = (c << 6) | (b & 0x3F);
    }
    // The least value that needs each length. C0 AF decodes to 0x2F, below 0x80, and is refused as
    // overlong.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
    at += std::size_t(extra) + 1;
    return c;
}

// Characters a name may not hold: they are invisible, reorder the text around them, or are
// no characters at all.
bool hidden(char32_t c) {
    // Refusing U+200D also refuses emoji joined by it. The mask 0xFFFE drops the plane, so the
    // last two code points of each plane match.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)                             // controls
           || c == 0xAD                                                     // soft hyphen
           || c == 0x061C || c == 0x200E || c == 0x200F                     // direction marks
           || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)  // embeddings
           || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF ||
           c == 0x180E                                                // zero width
           || c == 0x2028 || c == 0x2029                              // line breaks
           || (c >= 0x2061 && c <= 0x2064) || c == 0x034F             // invisible operators
           || (c >= 0xE0000 && c <= 0xE007F)                          // tags
           || (c >= 0xFFF9 && c <= 0xFFFB)                            // annotations
           || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE  // noncharacters
           || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;           // private use
}

// Tabs and line breaks are missing here because hidden() has already refused them.
bool space(char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F;
}

}  // namespace

std::string signedText(std::string_view method, std::string_view path, std::string_view time,
                       std::string_view nonce, std::string_view body) {
    // The signer must build the same bytes in the same order. The newlines keep neighbouring parts
    // apart, and the body comes last, so its own newlines need no escaping.
    std::string text = "redrun-v1\n";
    for (std::string_view part : {method, path, time, nonce}) {
        text += part;
        text += '\n';
    }
    text += body;
    return text;
}

bool isHex(std::string_view text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool signatureHolds(const std::string& keyHex, const std::string& signatureHex,
                    std::string_view text) {
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    unsigned char signature[crypto_sign_BYTES];
    if (!fromHex(keyHex, key, sizeof key) || !fromHex(signatureHex, signature, sizeof signature))
        return false;
    // libsodium answers 0 for a signature that holds.
    return crypto_sign_verify_detached(signature,
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size(), key) == 0;
}

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Two digits a byte, and one more for the NUL that sodium_bin2hex writes.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::optional<std::string> displayName(std::string_view name) {
    std::vector<std::pair<std::size_t, char32_t>> chars;  // start offset, character
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t start = at;
        const auto c = nextChar(name, at);
        if (!c || hidden(*c)) return std::nullopt;
        chars.emplace_back(start, *c);
    }
    auto first = std::find_if(chars.begin(), chars.end(), [](auto& p) { return !space(p.second); });
    // Searching backwards makes last.base() the position just past the last character kept. For "
    // Ann " that is index 5 and `first` is 2, so the count is 3.
    auto last =
        std::find_if(chars.rbegin(), chars.rend(), [](auto& p) { return !space(p.second); });
    // An empty or all-space name ends here, before `first` is dereferenced.
    if (first == chars.end()) return std::nullopt;
    const auto count = std::size_t(std::distance(first, last.base()));
    // The limit counts code points, not bytes: 24 of them may take up to 96 bytes.
    if (count > kMaxNameLength) return std::nullopt;
    const std::size_t begin = first->first;
    // With nothing trimmed at the end, last.base() is chars.end() and has no offset to read.
    const std::size_t end = last.base() == chars.end() ? name.size() : last.base()->first;
    return std::string(name.substr(begin, end - begin));
}

}  // namespace server
