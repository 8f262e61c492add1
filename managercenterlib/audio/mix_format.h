// The loopback records the output in its own mix format, with float samples turned
// into 16-bit integers.
#pragma once

#include "platform/wave_format.h"

// An IEEE float format (plain or extensible) becomes 16-bit PCM of the same channels
// and rate (block align and bytes per second follow); true. Any other format is left
// as it is; false.
bool CoerceMixFormatToPcm16(platform::WaveFormat* format);
