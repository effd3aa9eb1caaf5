#pragma once
// The failure boundary: game code (hooks, routines, event handlers, posted calls, service
// answers) runs inside `guarded`. An exception ends that one call, is logged as an error
// "<label>: <reason>" and the caller goes on. The label is made only when something failed,
// so a guarded call costs nothing on the good path.
//
//   guarded([&] { c.onFrame(); }, [&] { return hookLabel(c, "onFrame"); });
#include <exception>
#include <string>
#include <utility>

namespace engine {

namespace detail {
void reportFailure(const std::string& label, const char* reason);
}

// True when `call` returned normally.
template <class Call, class Label>
bool guarded(Call&& call, Label&& label) noexcept {
    try {
        std::forward<Call>(call)();
        return true;
    } catch (const std::exception& e) {
        detail::reportFailure(label(), e.what());
    } catch (...) {
        detail::reportFailure(label(), "unknown exception");
    }
    return false;
}

}  // namespace engine
