// The tracking allocator: every block records the requesting module and
// line; a test (or TAVO_FAIL_ALLOC=N) can make the N-th request fail.
#pragma once
#include <cstddef>
#include <utility>

void* _malloc(size_t size, const char* module, int line);
void* _calloc(size_t n, size_t size, const char* module, int line);
void* _realloc(void* block, size_t size);
int _free(void* block, const char* module, int line);
void memusage();
int enough(long bytes);

// Test and diagnostics interface.
void alloc_fail_at(long n);   // refuse the n-th request from now (0: never)
long alloc_requests();        // requests made since start
long alloc_live_blocks();     // blocks not yet freed
struct AllocRecord { const char* module; int line; size_t size; };
// Live blocks allocated by `module` (null: all).
long alloc_live_blocks_of(const char* module);

// Owning holder of an array from the tracking allocator.
template <class T>
class TrackedArray {
 public:
  TrackedArray() = default;
  TrackedArray(size_t n, const char* module, int line)
      : p_(static_cast<T*>(_calloc(n ? n : 1, sizeof(T), module, line))), n_(p_ ? n : 0) {}
  ~TrackedArray() { reset(); }
  TrackedArray(TrackedArray&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) {}
  TrackedArray& operator=(TrackedArray&& o) noexcept {
    if (this != &o) { reset(); p_ = std::exchange(o.p_, nullptr); n_ = std::exchange(o.n_, 0); }
    return *this;
  }
  TrackedArray(const TrackedArray&) = delete;
  TrackedArray& operator=(const TrackedArray&) = delete;
  explicit operator bool() const { return p_ != nullptr; }
  T* get() const { return p_; }
  size_t size() const { return n_; }
  T& operator[](size_t i) const { return p_[i]; }
  T* release() { n_ = 0; return std::exchange(p_, nullptr); }
  void reset() { if (p_) _free(p_, "holder", 0); p_ = nullptr; n_ = 0; }
 private:
  T* p_ = nullptr;
  size_t n_ = 0;
};
