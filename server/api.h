#pragma once
// The HTTP API (README, "The server"): routes, signed requests, limits and the request log.
// It keeps no state that matters between requests (the address counts of registrations
// aside), so any number of API processes can serve one PostgreSQL store.
#include <functional>
#include <memory>
#include <string>

#include "server/options.h"
#include "server/store/store.h"

namespace httplib {
class Server;
}

namespace server {

// Sets up `http` to serve the API from `store`; `queued` is called after each run stored.
void serveApi(httplib::Server& http, Store& store, const Limits& limits,
              std::function<void()> queued);

}  // namespace server
