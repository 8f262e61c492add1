// One temporary file per fuzzing process, rewritten with every input: the file readers
// of the library take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace fuzz {

class TempFile {
 public:
  explicit TempFile(const char* stem) {
    std::random_device seed;
    path_ = (std::filesystem::temp_directory_path() / (std::string(stem) + std::to_string(seed()) +
                                                       std::to_string(seed())))
                .string();
  }
  ~TempFile() { std::remove(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // The file now holds exactly these bytes; its path.
  const char* Write(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path_.c_str();
  }

 private:
  std::string path_;
};

}  // namespace fuzz
