#pragma once
// A write past the process's file-size limit (ulimit -f) raises SIGXFSZ, whose default ends the program
// at once: no word, and half-written files left behind. Ignored, such a write fails with EFBIG ("File
// too large") like a write to a full disk, and each writer says so and removes what it began.
namespace kestal {

// Called first thing by every program of the project that writes files.
void ignoreFileSizeSignal();

}  // namespace kestal
