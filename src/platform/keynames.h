// Key names and the BIOS codes of a US-layout PC keyboard: one table of the
// named keys (with their Shift, Ctrl and Alt codes) and one of the
// printable characters' scan codes. Used by the key-script reader and by
// the front ends' input decoders.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Modifier flags of a key press (not BIOS bits; see shift_bits()).
enum : int { kModShift = 1, kModAlt = 2, kModCtrl = 4 };

struct NamedKey {
  const char* name;
  uint16_t plain, shift, ctrl, alt;  // 0: the PC gives no code
};

// The named key `name` (case-insensitive: "Enter", "pgdn", "F11").
const NamedKey* find_named_key(std::string_view name);
// Code of a named key with modifiers (Alt before Ctrl before Shift); 0 when
// the PC gives none.
uint16_t named_key_code(const NamedKey& k, int mods);

// Code of a character typed with modifiers: printable ASCII with its
// scan code, Ctrl+letter = scan<<8 | 1..26, Alt+letter = scan<<8,
// Alt+digit = (120..129)<<8; bytes 0x80-0xFF of the code page with scan
// code 0. Returns 0 when the PC gives no code.
uint16_t char_key_code(uint8_t ch, int mods);

// BIOS shift-state bits for modifier flags (Shift counts as left shift).
int shift_bits(int mods);

// Parse a key name with optional "Shift-", "Ctrl-", "Alt-" prefixes, or a
// single printable character. False when it names no key.
bool parse_key_name(std::string_view text, uint16_t& code, int& shift);

// A readable name of a code ("F1", "Alt-X", "a"), "" when unknown.
std::string key_name(uint16_t code);

}  // namespace pc
