#pragma once

// Floats as text and back, the same bytes on every platform: the shortest
// digits that read back as the same value, as std::to_chars writes them
// (fixed or scientific, whichever is shorter, fixed on a tie), and the
// correctly rounded value of std::from_chars' general format. Where the C++
// library has no floating-point to_chars and from_chars (libc++ before 14, as
// in Emscripten 3.1.6), the C library's correctly rounded printf and strtod
// give the same results.

#include <charconv>

char* FloatToChars(char* first, char* last, float value);
char* FloatToChars(char* first, char* last, double value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

// The C library's side, built everywhere so that tests hold it to
// std::to_chars and std::from_chars where those exist.
char* FloatToCharsByPrintf(char* first, char* last, float value);
char* FloatToCharsByPrintf(char* first, char* last, double value);
std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, float& value);
std::from_chars_result FloatFromCharsByStrtod(const char* first, const char* last, double& value);
