/*
 * Gets the install's signing key and signs requests with it. loadOrCreate takes the seed from the
 * file or from fresh random bytes, and both branches end in the same derivation of the key pair,
 * so the seed alone needs keeping. signedHeaders then builds the message and passes it through
 * sign and toHex. The secret stays with one object: a move hands it over and blanks the source.
 */
#include "engine/net/player_key.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// The file holds a first line naming what it is and the 32-byte seed in hex, which is all the
// key pair is made from.
constexpr std::string_view kHeading = "redrun ed25519 seed";

// The length is checked first: a 32-byte seed needs exactly 64 characters. With no ignore list and
// no end pointer, libsodium refuses any other character than a hex digit.
bool fromHex(std::string_view hex, unsigned char* out, std::size_t size) {
    if (hex.size() != size * 2) return false;
    std::size_t written = 0;
    return sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &written, nullptr) == 0 &&
           written == size;
}

// sodium_init gives 1 when the library was already started, so only a negative result is a
// failure. The static keeps the first answer.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::string toHex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex also writes a closing zero: 32 bytes need 65 characters, and pop_back leaves
    // 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

std::optional<PlayerKey> PlayerKey::loadOrCreate(const fs::path& folder, std::string& error) {
    if (!sodiumReady()) {
        error = "the signing library could not start";
        return std::nullopt;
    }
    const fs::path file = folder / kFile;
    unsigned char seed[crypto_sign_SEEDBYTES];
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        std::string heading, hex;
        std::getline(in, heading);
        std::getline(in, hex);
        // A missing second line fails the read; one that merely lacks its newline still passes.
        if (!in || heading != kHeading || !fromHex(hex, seed, sizeof seed)) {
            sodium_memzero(hex.data(), hex.size());
            error = str("the player key \"", file.string(), "\" is damaged; it is left as it is");
            return std::nullopt;
        }
        sodium_memzero(hex.data(), hex.size());
        // A copy restored from a backup may have lost its mode: the key is the owner's alone.
        struct stat st {};
        // Any group or other bit counts: 0644 & 077 is 044, so the mode becomes 0600.
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
            ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    } else {
        randombytes_buf(seed, sizeof seed);
        std::string text = str(kHeading, '\n', toHex(seed, sizeof seed), '\n');
        std::string why;
        fs::create_directories(folder, ec);
        const bool kept = platform::writeFileAtomically(file, text, why);
        // The text holds the seed in hex, so it is wiped whether or not the write succeeded.
        sodium_memzero(text.data(), text.size());
        if (!kept) {
            sodium_memzero(seed, sizeof seed);
            error = str("the player key cannot be kept in \"", folder.string(), "\": ", why);
            return std::nullopt;
        }
    }
    PlayerKey key;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_seed_keypair(publicKey, key.secret_, seed);
    sodium_memzero(seed, sizeof seed);
    key.publicHex_ = toHex(publicKey, sizeof publicKey);
    return key;
}

PlayerKey::PlayerKey(PlayerKey&& other) noexcept : publicHex_(std::move(other.publicHex_)) {
    std::memcpy(secret_, other.secret_, sizeof secret_);
    other.wipe();
}

PlayerKey& PlayerKey::operator=(PlayerKey&& other) noexcept {
    // Without this check, assigning a key to itself would wipe it.
    if (this != &other) {
        std::memcpy(secret_, other.secret_, sizeof secret_);
        publicHex_ = std::move(other.publicHex_);
        other.wipe();
    }
    return *this;
}

PlayerKey::~PlayerKey() {
    wipe();
}

void PlayerKey::wipe() {
    // Unlike a plain memset, this is not optimised away before the object dies.
    sodium_memzero(secret_, sizeof secret_);
}

std::string PlayerKey::sign(std::string_view message) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secret_);
    return toHex(signature, sizeof signature);
}

std::vector<std::pair<std::string, std::string>> PlayerKey::signedHeaders(
    std::string_view method, std::string_view path, std::string_view body,
    std::int64_t unixTime) const {
    unsigned char nonceBytes[16];
    randombytes_buf(nonceBytes, sizeof nonceBytes);
    const std::string nonce = toHex(nonceBytes, sizeof nonceBytes);
    const std::string time = std::to_string(unixTime);
    // The time and nonce signed here are the very strings sent in the headers. The body goes last,
    // so its own newlines cannot shift the fields before it.
    const std::string signature =
        sign(str("redrun-v1\n", method, '\n', path, '\n', time, '\n', nonce, '\n', body));
    return {{"X-Redrun-Player", publicHex_},
            {"X-Redrun-Time", time},
            {"X-Redrun-Nonce", nonce},
            {"X-Redrun-Signature", signature}};
}

}  // namespace engine
