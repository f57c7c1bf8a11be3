// Code pages of the installation files: byte -> Unicode as the PC shows
// the byte on screen (control-range bytes are glyphs), Unicode -> byte for
// typed characters, and UTF-8 encoding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// The 256-entry table of code page 437 or 866 (437 for any other number).
const char32_t* codepage_table(int codepage);
// The table of this run's code page (TAVO_CODEPAGE).
const char32_t* active_codepage();

char32_t cp_to_unicode(uint8_t byte);
// The byte of the active code page that shows `u`, or -1.
int unicode_to_cp(char32_t u);

void append_utf8(std::string& out, char32_t u);
// Bytes of the active code page as UTF-8.
std::string cp_to_utf8(const uint8_t* bytes, size_t n);
// UTF-8 text (a file name) as the bytes of the active code page: each
// character the code page lacks, and each byte that is not part of a valid
// UTF-8 sequence, becomes the replacement character (a black square).
std::string utf8_to_cp(const std::string& text);
// The byte that stands for a character the code page lacks.
uint8_t cp_replacement();

}  // namespace pc
