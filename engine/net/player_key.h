#pragma once
// The install's player key: an Ed25519 key pair made once and kept in the data folder
// ("player-key", readable by the owner alone), whose public half is the player on the server.
// The secret half never leaves this class: it is not logged, shown or copied out.
//
// Requests that write are signed as the server expects: over "redrun-v1", the method, the path,
// the time, a fresh nonce and the exact body.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class PlayerKey {
public:
    static constexpr const char* kFile = "player-key";

    // Reads the key kept in `folder`, or makes one and keeps it when there is none. None, with
    // the reason in `error`, when the file is damaged (it is left as it is) or cannot be
    // written; a key not kept would make a new player at every start.
    static std::optional<PlayerKey> loadOrCreate(const std::filesystem::path& folder,
                                                 std::string& error);

    PlayerKey(const PlayerKey&) = delete;
    PlayerKey& operator=(const PlayerKey&) = delete;
    PlayerKey(PlayerKey&& other) noexcept;
    PlayerKey& operator=(PlayerKey&& other) noexcept;
    ~PlayerKey();

    // 64 lowercase hex characters.
    const std::string& publicHex() const { return publicHex_; }

    // The headers of a signed request (X-Redrun-Player, -Time, -Nonce, -Signature).
    std::vector<std::pair<std::string, std::string>> signedHeaders(std::string_view method,
                                                                   std::string_view path,
                                                                   std::string_view body,
                                                                   std::int64_t unixTime) const;
    // The detached signature of `message`, 128 hex characters.
    std::string sign(std::string_view message) const;

private:
    PlayerKey() = default;
    void wipe();

    unsigned char secret_[64] = {};  // libsodium's form: the seed, then the public key
    std::string publicHex_;
};

// Lowercase hex of bytes.
std::string toHex(const unsigned char* bytes, std::size_t size);

}  // namespace engine
