// Any bytes as config.tvo: the reader refuses the file or fills tables the
// menu can walk and draw without leaving them.
#include <cstddef>
#include <cstdint>

#include "platform/video.h"
#include "shell/globals.h"
#include "shell/re_data.h"
#include "shell/vers0.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SCR = SCR1 = SCR2 = pc::text_page();
  int m = read_config_mem(reinterpret_cast<const char*>(data), size);
  if (m < 0) return 0;
  make_table(m);
  // Without a front end every key read is Esc: the menu draws the chain of
  // boxes around each node and climbs out.
  for (int k = 0; k < m + 2; ++k) {
    MET = k;
    vers0();
  }
  for (int scan = 0; scan < 140; ++scan) {
    CL = 0;
    CH = scan;
    what_comm();
  }
  return 0;
}
