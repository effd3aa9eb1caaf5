// The install's key: kept once and read back, owner-only, refused (and left alone) when damaged,
// and requests signed so that the public key verifies them over the exact bytes the server
// rebuilds.
#include "engine/net/player_key.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "tests/support/scratch_folder.h"

namespace engine::testing {
namespace player_key_test {
namespace {

namespace fs = std::filesystem;

// The tests share the inherited dir_. Each passes it to loadOrCreate, which makes the key when the
// folder has none and otherwise reads the file that is there.
class PlayerKeyFolder : public redrun::testing::ScratchFolderTest {
protected:
    PlayerKeyFolder() : ScratchFolderTest("redrun_player_key_") {}
};

// Lower case only: an upper-case digit fails, as does any length but the one asked for.
bool isHex(const std::string& s, std::size_t size) {
    return s.size() == size && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Two digits make one byte, so a 64-digit key gives 32 bytes and a 128-digit signature gives 64.
std::vector<unsigned char> bytes(const std::string& hex) {
    std::vector<unsigned char> out(hex.size() / 2);
    sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, nullptr, nullptr);
    return out;
}

TEST_F(PlayerKeyFolder, IsMadeOnceKeptForTheOwnerAloneAndReadBack) {
    std::string error;
    auto first = PlayerKey::loadOrCreate(dir_, error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(isHex(first->publicHex(), 64));
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / PlayerKey::kFile).c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A copy with a wider mode is the same player, and is made the owner's alone again.
    ::chmod((dir_ / PlayerKey::kFile).c_str(), 0644);
    // The same folder again: an equal public key below shows that the file was read, not replaced
    // by a new key.
    auto again = PlayerKey::loadOrCreate(dir_, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->publicHex(), first->publicHex());
    ASSERT_EQ(::stat((dir_ / PlayerKey::kFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename(), PlayerKey::kFile) << "a temporary file left behind";
}

TEST_F(PlayerKeyFolder, ADamagedKeyIsRefusedAndLeftAsItIs) {
    // One kind of damage each: an empty file, text that is not hex, two digits short of 64, and a
    // full-length seed under the wrong heading.
    for (const std::string& text : {std::string(), std::string("redrun ed25519 seed\nnot hex\n"),
                                    "redrun ed25519 seed\n" + std::string(62, 'a') + "\n",
                                    "another heading\n" + std::string(64, 'a') + "\n"}) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // loadOrCreate reads it.
        std::ofstream(dir_ / PlayerKey::kFile, std::ios::trunc) << text;
        std::string error;
        EXPECT_FALSE(PlayerKey::loadOrCreate(dir_, error)) << text;
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        std::ifstream in(dir_ / PlayerKey::kFile);
        // Stream buffer iterators keep whitespace, so even a lost newline would show.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    }
}

TEST_F(PlayerKeyFolder, SignsOverTheMethodPathTimeNonceAndBody) {
    std::string error;
    auto key = PlayerKey::loadOrCreate(dir_, error);
    ASSERT_TRUE(key) << error;
    const std::string body = "{\"name\":\"Röd\"}";
    auto headers = key->signedHeaders("POST", "/v1/players", body, 1767225600);
    // Looking up an absent header in this map gives an empty string, which then fails the checks
    // below.
    std::map<std::string, std::string> h(headers.begin(), headers.end());
    EXPECT_EQ(h["X-Redrun-Player"], key->publicHex());
    EXPECT_EQ(h["X-Redrun-Time"], "1767225600");
    EXPECT_TRUE(isHex(h["X-Redrun-Nonce"], 32));
    // This must stop the test: the verifier takes no signature length and reads 64 bytes, past the
    // end of a shorter one.
    ASSERT_TRUE(isHex(h["X-Redrun-Signature"], 128));

    const auto publicKey = bytes(key->publicHex());
    const auto signature = bytes(h["X-Redrun-Signature"]);
    auto verifies = [&](const std::string& message) {
        return crypto_sign_verify_detached(signature.data(),
                                           reinterpret_cast<const unsigned char*>(message.data()),
                                           message.size(), publicKey.data()) == 0;
    };
    const std::string nonce = h["X-Redrun-Nonce"];
    // The signed text is the version, method, path, time and nonce, each ended by a newline, then
    // the body with none added.
    EXPECT_TRUE(verifies("redrun-v1\nPOST\n/v1/players\n1767225600\n" + nonce + "\n" + body));
    // One second more, or another path below, must break the signature, which proves that both
    // fields are signed.
    EXPECT_FALSE(verifies("redrun-v1\nPOST\n/v1/players\n1767225601\n" + nonce + "\n" + body));
    EXPECT_FALSE(verifies("redrun-v1\nPOST\n/v1/runs\n1767225600\n" + nonce + "\n" + body));

    // Every request has a nonce of its own.
    auto other = key->signedHeaders("POST", "/v1/players", body, 1767225600);
    // All the arguments are the same as before, so only the nonce can make the two requests
    // differ.
    const std::map<std::string, std::string> second(other.begin(), other.end());
    EXPECT_NE(second.at("X-Redrun-Nonce"), nonce);
}

}  // namespace
}  // namespace player_key_test
}  // namespace engine::testing
