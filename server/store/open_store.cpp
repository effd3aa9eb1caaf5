/*
 * Picks the store by whether a database is named, and turns a std::exception thrown while opening
 * it into a null pointer and a message.
 */
#include "server/store/open_store.h"

#include "server/store/sqlite_store.h"

#ifdef REDRUN_SERVER_POSTGRES
#include "server/store/postgres_store.h"
#endif

namespace server {

std::unique_ptr<Store> openStore(const ServerOptions& options, std::string& error,
                                 bool& unsupported) {
    unsupported = false;
    try {
        if (!options.database.empty()) {
#ifdef REDRUN_SERVER_POSTGRES
            return openPostgresStore(options.database);
#else
            // Set apart from other failures so that serve() can return 2 instead of 1.
            unsupported = true;
            error =
                "this build has no PostgreSQL store (libpqxx was not found when it was "
                "configured); install libpqxx-dev and build again, or use --data DIR";
            return nullptr;
#endif
        }
        return std::make_unique<SqliteStore>(options.data);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace server
