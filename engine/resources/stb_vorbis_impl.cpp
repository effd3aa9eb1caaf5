// The one translation unit that holds the Vorbis decoder's implementation. It is third-party
// code: engine/CMakeLists.txt silences the project's warnings for this file and, outside fuzz
// builds, compiles it optimised and unsanitised so the sanitized tests do not spend seconds on
// every music loop.
#include <stb/stb_vorbis.h>
