// Sine and cosine that give the same bits on every system: built from IEEE
// additions, subtractions, multiplications and divisions only (no call into
// the C library, whose sinf and cosf differ in the last bit between glibc
// and msvcrt for some angles). Computed in double precision and rounded
// once to float, so that the result is the correctly rounded sine and
// cosine for all but a vanishing share of angles, for |angle| up to 1e6.
// Larger angles are first taken modulo the double nearest 2 pi (std::fmod,
// which is exact on every system): a valid rotation, the same everywhere,
// though not the exact sine of an angle whose float spacing exceeds a turn
// at 1e38. NaN or infinite angles give NaN.
#pragma once

namespace corvane {

void PortableSinCos(float angle, float* sine, float* cosine);

}  // namespace corvane
