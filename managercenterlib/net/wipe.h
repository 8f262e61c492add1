// Wiping of buffers that held a password, so that no copy of it outlives its use.
#pragma once

#include <cstddef>
#include <string>

// Overwrites `len` bytes with zeros in a way the compiler does not drop.
void WipeBytes(void* data, size_t len);

// Overwrites the whole capacity of the text, then empties it.
void WipeString(std::string* text);
