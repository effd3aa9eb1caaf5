/*
 * Turns typed values into enciphered text in the settings store and back. Integers and floats
 * become decimal text first, so SetString is the one path for writing and readText the one for
 * reading. Writing runs UTF-16LE, padding, DES-CBC, Base64; decrypt undoes these steps in reverse
 * and checks the data at each stage where damage can show. Store names come from md5, which must
 * give the same result for a key on every call, or its entry is no longer found.
 */
#include "game/core/s_player_prefs.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>

#include <utf8.h>
#include <charconv>
#include <cstdint>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/storage/store_service.h"
#include "game/core/prefs_build_settings.h"

namespace game {
namespace {

constexpr std::size_t kBlock = DES_BLOCK_SIZE;

des_ctx cipher() {
    des_ctx ctx;
    des_set_key(&ctx, prefs_build::kKey);
    return ctx;
}

// Writes the low byte of each unit first by hand, so the bytes are the same on any host: "A"
// becomes 41 00 in hex.
std::vector<std::uint8_t> utf16le(const std::string& text) {
    std::vector<std::uint16_t> units;
    utf8::utf8to16(text.begin(), text.end(), std::back_inserter(units));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (std::uint16_t u : units) {
        bytes.push_back(std::uint8_t(u & 0xFF));
        bytes.push_back(std::uint8_t(u >> 8));
    }
    return bytes;
}

// An odd byte count is refused first, which keeps the i + 1 below in range. An unpaired surrogate
// makes utf16to8 throw and gives false; out may then hold part of the text, so use it only on
// true.
bool fromUtf16le(const std::vector<std::uint8_t>& bytes, std::string& out) {
    if (bytes.size() % 2 != 0) return false;
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        units.push_back(std::uint16_t(bytes[i] | (bytes[i + 1] << 8)));
    out.clear();
    try {
        utf8::utf16to8(units.begin(), units.end(), std::back_inserter(out));
    } catch (const utf8::exception&) {
        return false;
    }
    return true;
}

// The raw length counts the "=" padding but no terminator: 8 bytes give 12 characters.
std::string base64(const std::vector<std::uint8_t>& bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(reinterpret_cast<char*>(out.data()), bytes.size(), bytes.data());
    return out;
}

bool unbase64(const std::string& text, std::vector<std::uint8_t>& out) {
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    // The macro gives an upper bound, 9 bytes for 12 characters. The decoder stores the real count
    // in length, and the resize below cuts the buffer to it, 8 for one DES block.
    out.assign(BASE64_DECODE_LENGTH(text.size()), 0);
    std::size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, out.data(), text.size(), text.data()) ||
        !base64_decode_final(&ctx))
        return false;
    out.resize(length);
    return true;
}

// Floats are written as plain decimals with a point whatever the locale (to_chars never looks
// at it), in the shortest form that reads back exactly, never with an exponent.
std::string floatText(float value) {
    // Room for any float without an exponent: the largest has 39 digits before the point, the
    // smallest about 45 places after it.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, end);
}

// Accepts the text only when all of it is one number in N's range. For an int "12" passes, while
// "12x", "12.5" and an empty text fail.
template <class N>
bool parse(const std::string& text, N& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

void reportDamaged(const std::string& key, const char* what) {
    engine::log::error(engine::str("Saved value \"", key, "\" ", what,
                                   "; using its default (the entry is kept as it is)"));
}

// Where the text of an entry that cannot be deciphered is kept when a new value replaces it.
// A text kept there before stays; a different one goes to the next free name.
std::string asideName(const engine::SettingsStore& store, const std::string& name,
                      const std::string& text) {
    std::string aside = name + ".undecipherable";
    for (int n = 2;; ++n) {
        auto kept = store.getText(aside);
        if (!kept || *kept == text) return aside;
        aside = engine::str(name, ".undecipherable-", n);
    }
}

}  // namespace

// Hashes the key, the secret and the device id in that order and spells the digest as 32 lowercase
// hex digits, high half of each byte first.
std::string SPlayerPrefs::md5(const std::string& text) {
    std::string input = text + prefs_build::kSecretKey + engine::platform::deviceId();
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, input.size(), reinterpret_cast<const std::uint8_t*>(input.data()));
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : digest) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 0xF]);
    }
    return out;
}

std::string SPlayerPrefs::encrypt(const std::string& text) {
    std::vector<std::uint8_t> plain = utf16le(text);
    // "57" is 4 bytes in UTF-16, so four bytes of value 4 are added. Text that already fills its
    // blocks gets a whole extra block, so the last byte always tells how much to remove.
    std::size_t pad = kBlock - plain.size() % kBlock;  // PKCS #7: always 1 to 8 bytes
    plain.insert(plain.end(), pad, std::uint8_t(pad));
    std::vector<std::uint8_t> sealed(plain.size());
    des_ctx ctx = cipher();
    // A copy, because cbc_encrypt overwrites the IV it is given as it chains the blocks.
    std::uint8_t iv[kBlock];
    std::copy(std::begin(prefs_build::kIv), std::end(prefs_build::kIv), iv);
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), kBlock, iv, plain.size(),
                sealed.data(), plain.data());
    return base64(sealed);
}

bool SPlayerPrefs::decrypt(const std::string& text, std::string& out) {
    std::vector<std::uint8_t> sealed;
    // CBC works on whole blocks only, and the check for empty data is what allows plain.back()
    // below.
    if (!unbase64(text, sealed) || sealed.empty() || sealed.size() % kBlock != 0) return false;
    std::vector<std::uint8_t> plain(sealed.size());
    des_ctx ctx = cipher();
    std::uint8_t iv[kBlock];
    std::copy(std::begin(prefs_build::kIv), std::end(prefs_build::kIv), iv);
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), kBlock, iv, sealed.size(),
                plain.data(), sealed.data());
    std::uint8_t pad = plain.back();
    // This range check comes before the loop: with at least 8 bytes present, a pad of 1 to 8
    // cannot take the subtraction below zero.
    if (pad < 1 || pad > kBlock) return false;
    for (std::size_t i = plain.size() - pad; i < plain.size(); ++i)
        if (plain[i] != pad) return false;
    plain.resize(plain.size() - pad);
    return fromUtf16le(plain, out);
}

// Callers ask HasKey first, so a key that was never saved gives its default without an error in
// the log.
bool SPlayerPrefs::readText(const std::string& key, std::string& out) {
    std::string stored = engine::settingsStore().getText(md5(key)).value_or("");
    if (decrypt(stored, out)) return true;
    reportDamaged(key, "cannot be deciphered");
    return false;
}

void SPlayerPrefs::SetString(const std::string& key, const std::string& value) {
    engine::SettingsStore& store = engine::settingsStore();
    const std::string name = md5(key);
    // A damaged entry is evidence of what was saved: it is kept aside, never overwritten.
    std::string ignored;
    // The trial decryption decides only whether the old text is kept aside. An entry that
    // deciphers but does not parse as a number is simply replaced.
    if (auto old = store.getText(name); old && !decrypt(*old, ignored)) {
        std::string aside = asideName(store, name, *old);
        // The name may already hold this same text, and then there is nothing to write. The copy
        // has to be made before the setText at the end replaces the original.
        if (!store.hasKey(aside)) store.setText(aside, *old);
        engine::log::warning(engine::str(
            "Saved value \"", key, "\" could not be deciphered: its stored text is kept as \"",
            aside, "\" and the new value replaces it"));
    }
    store.setText(name, encrypt(value));
}

std::string SPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::string text;
    if (!HasKey(key) || !readText(key, text)) return defaultValue;
    return text;
}

void SPlayerPrefs::SetInt(const std::string& key, int value) {
    SetString(key, std::to_string(value));
}

// Three cases give the default: no entry, silently; an undecipherable one, logged by readText; and
// text that is not an int, logged here.
int SPlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    std::string text;
    if (!HasKey(key) || !readText(key, text)) return defaultValue;
    int value = 0;
    if (parse(text, value)) return value;
    reportDamaged(key, "is not a whole number");
    return defaultValue;
}

void SPlayerPrefs::SetFloat(const std::string& key, float value) {
    SetString(key, floatText(value));
}

// Follows the same steps as GetInt. A whole float such as 2 is stored as "2", so either getter can
// read it.
float SPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    std::string text;
    if (!HasKey(key) || !readText(key, text)) return defaultValue;
    float value = 0;
    if (parse(text, value)) return value;
    reportDamaged(key, "is not a number");
    return defaultValue;
}

// Tells only that an entry exists; a damaged one counts too, so true does not promise a readable
// value.
bool SPlayerPrefs::HasKey(const std::string& key) {
    return engine::settingsStore().hasKey(md5(key));
}

// Removes the entry under the key's own name; texts kept aside have other names and stay.
void SPlayerPrefs::DeleteKey(const std::string& key) {
    engine::settingsStore().deleteKey(md5(key));
}

// Goes to the whole store without picking out names, so texts kept aside are not spared.
void SPlayerPrefs::DeleteAll() {
    engine::settingsStore().deleteAll();
}

void SPlayerPrefs::Save() {
    engine::settingsStore().save();
}

}  // namespace game
