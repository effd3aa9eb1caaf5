/*
 * Logs a failure caught by guarded as one error entry.
 */
#include "engine/core/guard.h"

#include "engine/core/log.h"

namespace engine::detail {

void reportFailure(const std::string& label, const char* reason) {
    log::error(label + ": " + reason);
}

}  // namespace engine::detail
