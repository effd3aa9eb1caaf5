#pragma once
// A player of the server's API as the game is one: an Ed25519 key pair and requests signed
// over their method, path, time, nonce and body. Used by the server's tests and the load
// generator; the game's own online service signs the same way.
#include <httplib.h>
#include <sodium.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace redrun::server_client {

struct KeyPair {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};

    static KeyPair make() {
        if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
        KeyPair k;
        crypto_sign_keypair(k.publicKey.data(), k.secretKey.data());
        return k;
    }
    std::string id() const { return hex(publicKey.data(), publicKey.size()); }

    static std::string hex(const unsigned char* bytes, std::size_t size) {
        std::string out(2 * size + 1, '\0');
        sodium_bin2hex(out.data(), out.size(), bytes, size);
        out.pop_back();
        return out;
    }
};

inline std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

inline std::string freshNonce() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return KeyPair::hex(bytes, sizeof bytes);
}

// The four headers of a signed request; `time` and `nonce` default to now and a fresh one.
inline httplib::Headers signedHeaders(const KeyPair& key, const std::string& method,
                                      const std::string& path, const std::string& body,
                                      std::optional<std::int64_t> time = std::nullopt,
                                      std::optional<std::string> nonce = std::nullopt) {
    const std::string t = std::to_string(time.value_or(unixNow()));
    const std::string n = nonce.value_or(freshNonce());
    const std::string text =
        "redrun-v1\n" + method + "\n" + path + "\n" + t + "\n" + n + "\n" + body;
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                         text.size(), key.secretKey.data());
    return {{"X-Redrun-Player", key.id()},
            {"X-Redrun-Time", t},
            {"X-Redrun-Nonce", n},
            {"X-Redrun-Signature", KeyPair::hex(signature, sizeof signature)}};
}

inline httplib::Result signedPost(httplib::Client& client, const KeyPair& key,
                                  const std::string& path, const std::string& body) {
    return client.Post(path, signedHeaders(key, "POST", path, body), body, "application/json");
}

}  // namespace redrun::server_client
