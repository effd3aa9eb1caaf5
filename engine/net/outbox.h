#pragma once
// Requests waiting for the server, kept in a folder of the data folder so that they outlast the
// session, a restart and a killed process: a file per request, written whole under a temporary
// name, synced and renamed into place (the folder synced too), so a file is there complete or not
// at all. Requests are kept unsigned: each attempt is signed anew, with its own time and nonce.
//
// Names order the requests: they are sent oldest first. A request put under a name of its own
// (the player's registration, the progress, which only ever needs its latest state) replaces the
// one kept under that name.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct OutboxItem {
    std::string name;  // the file's name, which orders the items
    std::string method = "POST";
    std::string path;  // as signed: without a query
    std::string body;
};

class Outbox {
public:
    explicit Outbox(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // Adds a request after every one kept; false (logged as an error) when it cannot be kept.
    bool add(std::string_view kind, std::string method, std::string path, std::string body);
    // Keeps the request under `name`, replacing one kept there. Named requests go before the
    // added ones, in the order of their names.
    bool put(std::string_view name, std::string method, std::string path, std::string body);
    // The requests kept, in the order they go. A file that does not read as a request (another
    // program's, or damaged by hand) is logged once and left alone.
    std::vector<OutboxItem> items() const;
    std::optional<OutboxItem> front() const;
    void remove(std::string_view name);
    bool empty() const { return items().empty(); }

private:
    bool write(const std::string& name, const OutboxItem& item);

    std::filesystem::path folder_;
    mutable std::vector<std::string> reported_;  // files logged as unreadable
};

}  // namespace engine
