// AddressSanitizer's settings for every target run by libFuzzer. Its default quarantine holds back 256 MB
// of freed memory, so a target that allocates much per run keeps walking through fresh memory: the page
// faults and cache misses then cost more than the parser itself (a quarter of the runs of the clock-page
// target, a third of the project-file target's). A run frees far less than 16 MB between a free and a
// late use of it, so a use after free is still caught.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}
