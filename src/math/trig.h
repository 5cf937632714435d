#pragma once

// Sine, cosine and arctangent for everything play computes, the same bits
// with every compiler and C library: they use only + - * / and sqrt, which
// IEEE 754 rounds alike everywhere, never the C library's sin, cos or atan2,
// whose last bit differs between glibc, Windows' runtime and Emscripten.
//
// Each result is within 0.5 + 2^-12 units in the last place of the exact
// value, so it is the exactly rounded double except when the exact value lies
// that close to halfway between two doubles. Zeros, infinities and NaN give
// what C's sin, cos and atan2 give: Sine keeps the sign of a zero, an infinite
// angle gives NaN.

// Any finite angle in radians, up to DBL_MAX.
double Sine(double radians);
double Cosine(double radians);

// The angle of the point (x, y) from the +x axis, in radians, in [-π, π];
// C's atan2 for every sign, zero and infinity.
double ArcTangent2(double y, double x);
