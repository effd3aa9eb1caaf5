#pragma once
// Programmer mistakes are assertions; bad data is logged and handled instead.
#include <functional>
#include <stdexcept>
#include <string>

namespace engine {

using AssertHandler = std::function<void(const char* expression, const std::string& message,
                                         const char* file, int line)>;

// The default handler prints and aborts. Tests install one that throws.
AssertHandler setAssertHandler(AssertHandler handler);
[[noreturn]] void assertFailed(const char* expression, const std::string& message, const char* file,
                               int line);

// Thrown by the handler tests install (see ScopedThrowingAsserts).
struct AssertionFailure : std::logic_error {
    using std::logic_error::logic_error;
};

class ScopedThrowingAsserts {
public:
    ScopedThrowingAsserts();
    ~ScopedThrowingAsserts();

private:
    AssertHandler previous_;
};

}  // namespace engine

#define ENGINE_ASSERT(cond, message)                                       \
    do {                                                                   \
        if (!(cond)) ::engine::assertFailed(#cond, (message), __FILE__, __LINE__); \
    } while (false)
