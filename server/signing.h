#pragma once
// Who sent a request: players are Ed25519 public keys, and every request that writes is
// signed over what it says and when, so neither a forged nor a replayed copy is taken.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The bytes a request's signature covers.
std::string signedText(std::string_view method, std::string_view path, std::string_view time,
                       std::string_view nonce, std::string_view body);

bool isHex(std::string_view text, std::size_t length);
// True when `signatureHex` (128 hex) is `keyHex`'s (64 hex) signature of `text`.
bool signatureHolds(const std::string& keyHex, const std::string& signatureHex,
                    std::string_view text);

// SHA-256 of `bytes`, 64 lowercase hex.
std::string sha256Hex(std::string_view bytes);

// A display name as shown to other players: trimmed, 1 to 24 characters, each printable, and
// none of the marks that hide text or turn it around (controls, direction and zero-width
// marks). None when `name` is not one.
std::optional<std::string> displayName(std::string_view name);

}  // namespace server
