#pragma once
// The store the options name: SQLite in --data DIR, or PostgreSQL at --database.
#include <memory>
#include <string>

#include "server/options.h"
#include "server/store/store.h"

namespace server {

// None, with the reason in `error`, when the store cannot be opened, or when the options ask
// for PostgreSQL and this build has none (then `unsupported` is set: the program exits 2, as
// for a bad option).
std::unique_ptr<Store> openStore(const ServerOptions& options, std::string& error,
                                 bool& unsupported);

}  // namespace server
