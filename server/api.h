#pragma once
// The HTTP API (README, "The server"): routes, signed requests, limits and the request log.
// It keeps no state that matters between requests (the address counts of registrations
// aside), so any number of API processes can serve one PostgreSQL store.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/options.h"
#include "server/store/store.h"

namespace httplib {
class Server;
}

namespace server {

// Sets up `http` to serve the API from `store`; `queued` is called after each run stored.
void serveApi(httplib::Server& http, Store& store, const Limits& limits,
              std::function<void()> queued);

// Lets pages of `origins` ("*" for any) call the API from a browser: their requests' answers
// carry the CORS headers, and preflight OPTIONS requests are answered with the methods and
// the signing headers allowed. Nothing changes for none.
void allowOrigins(httplib::Server& http, const std::vector<std::string>& origins);

}  // namespace server
