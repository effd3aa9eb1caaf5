/*
 * Routes failed assertions to a replaceable handler, and aborts if none is set or the handler
 * returns.
 */
#include "engine/core/assert.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace engine {
namespace {
// A function-local static is built on first use, so assertions work even during static
// initialization.
AssertHandler& handler() {
    static AssertHandler h;
    return h;
}
}  // namespace

AssertHandler setAssertHandler(AssertHandler h) {
    AssertHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

void assertFailed(const char* expression, const std::string& message, const char* file, int line) {
    // A handler can escape the abort only by not returning, for instance by throwing.
    if (handler()) handler()(expression, message, file, line);
    std::cerr << file << ':' << line << ": assertion failed: " << expression << ": " << message
              << std::endl;
    std::abort();
}

ScopedThrowingAsserts::ScopedThrowingAsserts()
    : previous_(setAssertHandler([](const char* expr, const std::string& msg, const char*, int) {
          throw AssertionFailure(std::string(expr) + ": " + msg);
      })) {}

// Restores the saved handler, so nested scopes must end in reverse order.
ScopedThrowingAsserts::~ScopedThrowingAsserts() { setAssertHandler(std::move(previous_)); }

}  // namespace engine
