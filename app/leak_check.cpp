// The sanitized build's leak check at exit, for the programs and the tests alike: one list of
// the leaks that are the libraries' own, each named, so that every other leak stays reported.
// It lives in an object of its own that the programs and the test programs link (an archive's
// member would not be pulled in for these names), so that no two places define them.
//   libdbus-1.so  the session bus connection SDL opens for a window (to keep the screensaver
//                 off) is libdbus's to keep until the process ends, by its design;
//   libpqxx       libpqxx 6 drops libpq's result of a statement that met a lost connection
//                 without freeing it (a few hundred bytes per connection lost, fixed in
//                 libpqxx 7).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REDRUN_LEAK_CHECKED 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define REDRUN_LEAK_CHECKED 1
#endif
#if defined(REDRUN_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libpqxx\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
