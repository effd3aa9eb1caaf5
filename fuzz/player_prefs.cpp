// Fuzzes the reading of saved progress: the input is the stored text of one entry, put into
// the real settings store under a key's stored name and read back through SPlayerPrefs as a
// text, a whole number and a float (Base64, DES-CBC, PKCS #7, UTF-16LE, number parsing).
// A damaged value must read as the default; whatever text does decode must survive being
// written again by the game's own encoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/settings_store.h"
#include "engine/testing/stage.h"
#include "game/core/s_player_prefs.h"

namespace {

constexpr const char* kKey = "FUZZED";
constexpr const char* kCopy = "FUZZED_COPY";
// Defaults no decoded value can equal: the text is not valid UTF-8 and so never comes out of
// the decoder, which makes "read as the default" observable.
const std::string kNoText = "\xff";

engine::testing::Stage& stage() {
    static engine::testing::Stage s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testing::Stage& s = stage();
    s.log().clear();
    engine::SettingsStore& store = s.settingsStore();
    store.setText(game::SPlayerPrefs::storedName(kKey),
                  std::string_view(reinterpret_cast<const char*>(data), size));

    std::string text = game::SPlayerPrefs::GetString(kKey, kNoText);
    (void)game::SPlayerPrefs::GetInt(kKey, -1);
    (void)game::SPlayerPrefs::GetFloat(kKey, -1.0f);

    if (text != kNoText) {
        // What the decoder gives, the encoder must be able to store and give back.
        game::SPlayerPrefs::SetString(kCopy, text);
        if (game::SPlayerPrefs::GetString(kCopy, kNoText) != text) std::abort();
    }
    return 0;
}
