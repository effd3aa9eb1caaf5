/*
 * Keeps requests for a server as one JSON file each in a folder, so they outlast the program until
 * removed. add gives every request a new time-based name, while put uses a fixed one, so a later
 * put replaces the earlier. items reads the folder back sorted by name: named requests first, then
 * the added ones in order of arrival. front returns the first but leaves its file in place until
 * remove is called with its name.
 */
#include "engine/net/outbox.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".request";
// Named requests sort before the added ones, whose names start with their time.
constexpr std::string_view kNamedPrefix = "0-";
constexpr std::string_view kAddedPrefix = "1-";

std::string addedName(std::string_view kind) {
    using namespace std::chrono;
    // Microseconds since 1970 in a fixed width: names sort in the order the requests came, also
    // across sessions. A second one in the same microsecond takes the next.
    static std::int64_t last = 0;
    std::int64_t now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // This also covers a clock set back during a session: with last at 500 and now at 480, the
    // name gets 501.
    if (now <= last) now = last + 1;
    last = now;
    std::string digits = std::to_string(now);
    // Without the padding, text order would put 10 before 9.
    if (digits.size() < 20) digits.insert(0, 20 - digits.size(), '0');
    return str(kAddedPrefix, digits, '-', kind);
}

}  // namespace

Outbox::Outbox(fs::path folder) : folder_(std::move(folder)) {}

bool Outbox::write(const std::string& name, const OutboxItem& item) {
    // The error code only keeps create_directories from throwing; the write below decides the
    // result.
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const nlohmann::json json = {{"method", item.method}, {"path", item.path}, {"body", item.body}};
    std::string why;
    if (!platform::writeFileAtomically(folder_ / str(name, kExtension), json.dump(), why)) {
        log::error(str("Games service: a request for the server cannot be kept in \"",
                       folder_.string(), "\" (", why, "); it is not sent"));
        return false;
    }
    return true;
}

bool Outbox::add(std::string_view kind, std::string method, std::string path, std::string body) {
    OutboxItem item{addedName(kind), std::move(method), std::move(path), std::move(body)};
    return write(item.name, item);
}

bool Outbox::put(std::string_view name, std::string method, std::string path, std::string body) {
    OutboxItem item{str(kNamedPrefix, name), std::move(method), std::move(path), std::move(body)};
    return write(item.name, item);
}

std::vector<OutboxItem> Outbox::items() const {
    std::vector<OutboxItem> items;
    std::error_code ec;
    // With an error code nothing is thrown here: a missing folder ends the loop at once and gives
    // an empty list.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        // Temporary files of a write cut short are not requests.
        if (file.extension() != kExtension) continue;
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions turned off, broken JSON becomes a discarded value that fails is_object,
        // and a missing field becomes a null that fails is_string.
        nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
        if (!json.is_object() || !json.value("method", nlohmann::json()).is_string() ||
            !json.value("path", nlohmann::json()).is_string() ||
            !json.value("body", nlohmann::json()).is_string()) {
            const std::string name = file.filename().string();
            // Each bad file is reported once by this object, however often the folder is read.
            if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
                reported_.push_back(name);
                log::warning(str("Games service: \"", file.string(),
                                 "\" is not a request for the server; it is left alone"));
            }
            continue;
        }
        // The stem drops the extension, giving back the name that remove expects.
        items.push_back({file.stem().string(), json["method"].get<std::string>(),
                         json["path"].get<std::string>(), json["body"].get<std::string>()});
    }
    // Directory iteration has no set order.
    std::sort(items.begin(), items.end(),
              [](const OutboxItem& a, const OutboxItem& b) { return a.name < b.name; });
    return items;
}

std::optional<OutboxItem> Outbox::front() const {
    auto all = items();
    if (all.empty()) return std::nullopt;
    return std::move(all.front());
}

// Removing a name that is not there does nothing. If the removal fails, the item stays and is
// returned again.
void Outbox::remove(std::string_view name) {
    std::error_code ec;
    fs::remove(folder_ / str(name, kExtension), ec);
}

}  // namespace engine
