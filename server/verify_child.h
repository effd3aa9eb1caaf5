#pragma once
// What a worker's child process does (the hidden --verify FILE mode): replays one recording
// headless, as `redrun --headless --replay FILE` would, from its own scratch progress, and
// prints one JSON line: {"scene": n, "score": s, "coins": c, "ended": "...", "board": id|null}.
// The engine keeps process-wide state, so each replay has a process to itself, and a replay
// that crashes or hangs takes only its child down.
#include <string>

namespace server {

// The exit code: 0 with the line printed, else 2 with the reason on stderr.
int runVerify(const std::string& file);

}  // namespace server
