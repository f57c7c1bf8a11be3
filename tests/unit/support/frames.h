// Charts as the program shows them: a key script of tests/keys runs
// through the real program (ProgramRun) and the PNG frames its `screen`
// items wrote in graphics mode, screen1.png, screen2.png ..., are read back.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "png_read.h"
#include "program_run.h"

namespace frames {

namespace fs = std::filesystem;

class FrameRun : public progrun::ProgramRun {
 protected:
  void SetUp() override {
#ifndef TAVO_HAVE_PNG
    GTEST_SKIP() << "built without libpng";
#endif
    ProgramRun::SetUp();
  }

  // The frames the last run wrote, in order.
  template <class T>
  std::vector<T> frames() const {
    std::vector<T> list;
    for (int n = 1;; ++n) {
      const fs::path png = root / ("screen" + std::to_string(n) + ".png");
      if (!fs::exists(png)) break;
      T f;
      EXPECT_TRUE(pngread::read_file(png, f)) << png;
      list.push_back(f);
    }
    return list;
  }

  // Runs tests/keys/NAME, which ends waiting for a key, and gives its frames.
  template <class T = pngread::Frame>
  std::vector<T> run_frames(const std::string& name) {
    run_script_file(name);
    EXPECT_EQ(status, 2) << "keys ran out while waiting\n" << out;
    return frames<T>();
  }
};

}  // namespace frames
