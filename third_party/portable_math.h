// Forced into every file of the libraries here, and into ours that include their headers: their
// calls of the C library's transcendental functions go to engine::pmath, which gives the same
// bits on arm64 and x86 (the C library's do not), so the simulation steps alike on both.
#pragma once
#include <math.h>
#include <cmath>

#include "engine/core/portable_math.h"

// (The parenthesised names are not expanded again by the macros below.)
#define sinf(x) (::engine::pmath::sin)(static_cast<float>(x))
#define cosf(x) (::engine::pmath::cos)(static_cast<float>(x))
#define tanf(x) (::engine::pmath::tan)(static_cast<float>(x))
#define asinf(x) (::engine::pmath::asin)(static_cast<float>(x))
#define acosf(x) (::engine::pmath::acos)(static_cast<float>(x))
#define atanf(x) (::engine::pmath::atan)(static_cast<float>(x))
#define atan2f(y, x) (::engine::pmath::atan2)(static_cast<float>(y), static_cast<float>(x))
#define expf(x) (::engine::pmath::exp)(static_cast<float>(x))
#define logf(x) (::engine::pmath::log)(static_cast<float>(x))
#define powf(x, y) (::engine::pmath::pow)(static_cast<float>(x), static_cast<float>(y))

// Bullet's own sources also call a few under their double names (on float arguments).
#ifdef RAGBRAWL_BULLET_SOURCE
#define sin(x) (::engine::pmath::sin)(x)
#define cos(x) (::engine::pmath::cos)(x)
#define asin(x) (::engine::pmath::asin)(x)
#define acos(x) (::engine::pmath::acos)(x)
#define atan2(y, x) (::engine::pmath::atan2)(y, x)
#endif
