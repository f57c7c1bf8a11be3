// PNG images of indexed 16-colour frames (libpng): in memory, for terminals
// that take PNG pictures, and as files, for the saved pictures of the charts.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// True when the program was built with libpng.
bool png_built();

// The width x height frame of palette indices (masked to 0-15) with its 16
// colours (0xRRGGBB) as a 4-bit palette PNG appended to `out`; `fast`
// trades size for speed. False (nothing appended) when it cannot be made.
bool encode_png(const uint8_t* pixels, int width, int height, const uint32_t palette[16],
                bool fast, std::string& out);

// The same written to `path` atomically; false when it cannot be written
// (the old file, if any, stays).
bool write_png_file(const std::string& path, const uint8_t* pixels, int width, int height,
                    const uint32_t palette[16]);

}  // namespace pc
