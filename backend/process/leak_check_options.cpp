// The leak checker's defaults in the sanitized build of the programs. The descriptor areas are
// packed, so the pointers to their buffers lie at any address, and the checker must look for
// pointers at every offset to see that the buffers are still reachable.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the checker looks for this name.
extern "C" const char* __lsan_default_options() { return "use_unaligned=1"; }
