// The engine writes its traces (CreateObject..., Receive..., fps N) to
// standard output. While the benchmark runs, file descriptor 1 goes to
// /dev/null, and the table goes to a copy of the original standard output.
#pragma once

#include <cstdio>

namespace bench {

// Moves standard output aside; returns the stream that reaches the original.
FILE* SilenceStandardOutput();

}  // namespace bench
