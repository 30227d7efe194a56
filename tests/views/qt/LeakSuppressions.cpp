// Caches that the desktop's font library keeps for the life of the process are no leaks of
// ours; the sanitizer build reads this list at exit.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
