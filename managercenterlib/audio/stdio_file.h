// An owned C stdio stream: the audio sources read their files with fopen/fread.
#pragma once

#include <cstdio>
#include <memory>

struct StdioFileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

using StdioFile = std::unique_ptr<std::FILE, StdioFileCloser>;

inline StdioFile OpenFileForReading(const char* path) {
  return StdioFile(path ? std::fopen(path, "rb") : nullptr);
}
