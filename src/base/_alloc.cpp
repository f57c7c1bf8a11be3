// Tracking allocator: a header in front of every block records the module
// and line of the request; refusals can be injected for tests.
#include "base/_alloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

struct Header {
  const char* module;
  int line;
  size_t size;
  Header* prev;
  Header* next;
  uint64_t magic;
};
constexpr uint64_t kMagic = 0x7461766f616c6c63ULL;
// Keep the payload aligned for any type.
constexpr size_t kHeaderBytes = (sizeof(Header) + alignof(std::max_align_t) - 1) /
                                alignof(std::max_align_t) * alignof(std::max_align_t);

Header* g_live = nullptr;
long g_live_count = 0;
long g_requests = 0;
long g_fail_at = -1;  // absolute request number to refuse, -1 none
bool g_env_read = false;

void read_env() {
  if (g_env_read) return;
  g_env_read = true;
  // Value arrays (up to 32,767 values, 128 to 256 KB each) come from the
  // heap and stay there when freed, instead of being mapped from and
  // returned to the system one by one: loading a database again after
  // removing variables then reuses the memory instead of faulting in every
  // page anew.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  if (const char* s = std::getenv("TAVO_FAIL_ALLOC")) {
    long n = std::strtol(s, nullptr, 10);
    if (n > 0) g_fail_at = n;
  }
}

bool refuse() {
  read_env();
  ++g_requests;
  return g_fail_at > 0 && g_requests == g_fail_at;
}

Header* header_of(void* block) {
  return reinterpret_cast<Header*>(static_cast<char*>(block) - kHeaderBytes);
}

void link(Header* h) {
  h->prev = nullptr;
  h->next = g_live;
  if (g_live) g_live->prev = h;
  g_live = h;
  ++g_live_count;
}

void unlink(Header* h) {
  if (h->prev) h->prev->next = h->next; else g_live = h->next;
  if (h->next) h->next->prev = h->prev;
  --g_live_count;
}

void* allocate(size_t size, bool zero, const char* module, int line) {
  if (refuse()) return nullptr;
  void* raw = zero ? std::calloc(1, kHeaderBytes + size) : std::malloc(kHeaderBytes + size);
  if (!raw) return nullptr;
  auto* h = static_cast<Header*>(raw);
  h->module = module;
  h->line = line;
  h->size = size;
  h->magic = kMagic;
  link(h);
  return static_cast<char*>(raw) + kHeaderBytes;
}

}  // namespace

void* _malloc(size_t size, const char* module, int line) {
  return allocate(size, false, module, line);
}

void* _calloc(size_t n, size_t size, const char* module, int line) {
  if (size && n > SIZE_MAX / size) return nullptr;
  return allocate(n * size, true, module, line);
}

void* _realloc(void* block, size_t size) {
  if (!block) return allocate(size, false, "realloc", 0);
  Header* h = header_of(block);
  if (refuse()) return nullptr;
  unlink(h);
  void* raw = std::realloc(h, kHeaderBytes + size);
  if (!raw) {
    link(h);
    return nullptr;
  }
  h = static_cast<Header*>(raw);
  h->size = size;
  link(h);
  return static_cast<char*>(raw) + kHeaderBytes;
}

int _free(void* block, const char*, int) {
  if (!block) return 0;
  Header* h = header_of(block);
  if (h->magic != kMagic) std::abort();  // not ours: a program fault, never data
  h->magic = 0;
  unlink(h);
  std::free(h);
  return 0;
}

void memusage() {}

int enough(long bytes) {
  if (bytes <= 0) return 1;
  void* p = _malloc(static_cast<size_t>(bytes), "enough", 0);
  if (!p) return 0;
  _free(p, "enough", 0);
  return 1;
}

void alloc_fail_at(long n) {
  read_env();
  g_fail_at = n > 0 ? g_requests + n : -1;
}

long alloc_requests() { return g_requests; }
long alloc_live_blocks() { return g_live_count; }

long alloc_live_blocks_of(const char* module) {
  long n = 0;
  for (Header* h = g_live; h; h = h->next)
    if (!module || (h->module && std::strcmp(h->module, module) == 0)) ++n;
  return n;
}
