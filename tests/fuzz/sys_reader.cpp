// Fuzz target: the system file header and case decoder over arbitrary bytes.
#include <cstdint>
#include <vector>

#include "interchange/sysfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SysHeader h;
  if (sys_read_header(data, size, h) != kSysOk) return 0;
  std::vector<unsigned char> payload(sys_case_payload(h.nd, h.nk, h.ntype));
  size_t pos = h.data_start;
  while (sys_decode_case(data, size, pos, h.nd, h.nk, h.ntype, payload.data())) {
    for (int i = 0; i < h.nd; ++i) sys_is_missing(sys_numeric(payload.data(), i, h.ntype), h.ntype);
  }
  return 0;
}
