// Wiping of buffers that held a password, so that no copy of it outlives its use.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// Overwrites `len` bytes with zeros in a way the compiler does not drop.
void WipeBytes(void* data, size_t len);


// An allocator that wipes every block before it is given back, so that a text that grows
// or goes leaves none of its bytes behind in freed memory.
template <class T>
struct VQWipingAllocator {
  using value_type = T;
  VQWipingAllocator() = default;
  template <class U>
  VQWipingAllocator(const VQWipingAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) noexcept {
    WipeBytes(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const VQWipingAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const VQWipingAllocator<U>&) const noexcept {
    return false;
  }
};

// A block of bytes made once and reused: not cleared when made or used, wiped when freed.
class VQWipedBuffer {
 public:
  explicit VQWipedBuffer(size_t size) : bytes_(new unsigned char[size]), size_(size) {}
  ~VQWipedBuffer() { WipeBytes(bytes_.get(), size_); }
  VQWipedBuffer(const VQWipedBuffer&) = delete;
  VQWipedBuffer& operator=(const VQWipedBuffer&) = delete;
  unsigned char* Data() { return bytes_.get(); }
  size_t Size() const { return size_; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  size_t size_;
};

// The text of everything received from the server, which may carry a password.
using VQSecureString = std::basic_string<char, std::char_traits<char>, VQWipingAllocator<char>>;

// Overwrites the whole capacity of the text (its short-text buffer too), then empties it.
template <class Text>
void WipeString(Text* text) {
  if (!text) return;
  text->resize(text->capacity());
  WipeBytes(&(*text)[0], text->size());
  text->clear();
}

// A text that is wiped when it goes, on every path: a request text, which may carry a
// password. Made from the text that a builder returns, without a copy.
struct VQWipedText {
  std::string text;
  ~VQWipedText() { WipeString(&text); }
};
