// The text layer: what outtextxy wrote, kept beside the framebuffer with the
// pixels each text plotted, so that a front end can show text as characters
// for as long as the picture shows it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bgi/bgi_internal.h"

namespace bgi {
namespace {

struct Record {
  BgiText item;
  int anchor_x, anchor_y, horiz, vert, direction;  // what outtextxy was given
  bool xor_mode;
  std::vector<uint32_t> at;                        // pixels plotted, sorted
  std::vector<uint8_t> value;                      // their values after drawing
};

// Enough for every label of a full chart many times over; beyond it the
// oldest entries that no longer show are dropped.
constexpr size_t kMaxRecords = 2048;

std::vector<Record> g_records;
std::vector<BgiText> g_visible;

// Two thirds of its pixels as drawn: a line across a text leaves it, a box
// over half of it does not.
bool shows(const Record& r, const std::vector<uint8_t>& fb) {
  size_t same = 0;
  for (size_t i = 0; i < r.at.size(); ++i)
    if (r.at[i] < fb.size() && fb[r.at[i]] == r.value[i]) ++same;
  return same * 3 > r.at.size() * 2;
}

bool same_anchor(const Record& a, const Record& b) {
  return a.anchor_x == b.anchor_x && a.anchor_y == b.anchor_y && a.horiz == b.horiz &&
         a.vert == b.vert && a.direction == b.direction;
}

// Whether most of the box around a text is drawn (not background).
bool on_filled_area(const BgiText& t, const std::vector<uint8_t>& fb, int width) {
  size_t drawn = 0, all = 0;
  for (int y = t.y1; y <= t.y2; ++y)
    for (int x = t.x1; x <= t.x2; ++x) {
      ++all;
      drawn += fb[size_t(y) * size_t(width) + size_t(x)] != 0;
    }
  return drawn * 2 > all;
}

}  // namespace

void forget_text() {
  g_records.clear();
  g_visible.clear();
}

void record_text(const std::vector<TextChar>& chars, int cross1, int cross2, bool vertical,
                 int anchor_x, int anchor_y, std::vector<uint32_t>& pixels) {
  const State& s = st();
  if (!s.initialized || pixels.empty()) return;
  std::sort(pixels.begin(), pixels.end());
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  int cx1, cy1, cx2, cy2;
  clip_rect(cx1, cy1, cx2, cy2);
  const int lo = vertical ? cy1 : cx1, hi = vertical ? cy2 : cx2;
  Record r;
  r.anchor_x = anchor_x;
  r.anchor_y = anchor_y;
  r.horiz = s.text.horiz;
  r.vert = s.text.vert;
  r.direction = s.text.direction;
  // A character stays when its middle lies inside the clip rectangle.
  bool cut_first = false, cut_last = false;
  int from = 0, to = 0;  // extent along the text of the characters kept
  for (size_t k = 0; k < chars.size(); ++k) {
    const int mid = (chars[k].from + chars[k].to) / 2;
    if (mid < lo || mid > hi) {
      (r.item.text.empty() ? cut_first : cut_last) = true;
      continue;
    }
    if (r.item.text.empty()) {
      from = chars[k].from;
      to = chars[k].to;
    } else if (cut_last) {
      break;  // nothing comes back after a cut at the end
    }
    r.item.text.push_back(char(chars[k].ch));
    from = std::min(from, chars[k].from);
    to = std::max(to, chars[k].to);
  }
  // Blanks alone say nothing.
  if (r.item.text.find_first_not_of(' ') == std::string::npos) return;
  const int c1 = std::max(cross1, vertical ? cx1 : cy1), c2 = std::min(cross2, vertical ? cx2 : cy2);
  if (vertical) {
    r.item.x1 = c1; r.item.x2 = c2; r.item.y1 = from; r.item.y2 = to;
  } else {
    r.item.x1 = from; r.item.x2 = to; r.item.y1 = c1; r.item.y2 = c2;
  }
  // A text cut at one end keeps its other end in place.
  int anchor = vertical ? (r.vert == TOP_TEXT ? RIGHT_TEXT : r.vert == CENTER_TEXT ? CENTER_TEXT : LEFT_TEXT)
                        : r.horiz;
  if (cut_first && !cut_last) anchor = RIGHT_TEXT;
  if (cut_last && !cut_first) anchor = LEFT_TEXT;
  r.item.anchor = anchor;
  r.item.color = s.color & maxcolor();
  r.item.vertical = vertical;
  r.at = std::move(pixels);
  r.value.resize(r.at.size());
  for (size_t i = 0; i < r.at.size(); ++i) r.value[i] = s.fb[r.at[i]];
  r.xor_mode = s.writemode == XOR_PUT;
  const std::vector<uint8_t>& fb = s.fb;
  if (r.xor_mode) {
    // The same text drawn again in exclusive-or mode erases it.
    const uint8_t c = uint8_t(r.item.color);
    auto erased = std::find_if(g_records.begin(), g_records.end(), [&](const Record& o) {
      if (!o.xor_mode || !same_anchor(o, r) || o.item.text != r.item.text || o.item.color != r.item.color)
        return false;
      size_t back = 0;
      for (size_t i = 0; i < o.at.size(); ++i) back += (fb[o.at[i]] ^ c) == o.value[i];
      return back * 2 > o.at.size();
    });
    if (erased != g_records.end()) {
      g_records.erase(erased);
      return;
    }
  } else if (r.item.color == 0 && !on_filled_area(r.item, fb, s.info.width)) {
    // Text written in the background colour on the background erases; on a
    // filled area it is read.
    return;
  }
  // What was written at the same place before is replaced (a value field
  // written anew); exclusive-or text there only when it no longer shows.
  g_records.erase(std::remove_if(g_records.begin(), g_records.end(),
                                 [&](const Record& o) {
                                   return same_anchor(o, r) &&
                                          (!r.xor_mode || o.item.text == r.item.text || !shows(o, fb));
                                 }),
                  g_records.end());
  if (g_records.size() >= kMaxRecords) {
    auto dead = std::remove_if(g_records.begin(), g_records.end(),
                               [&](const Record& o) { return !shows(o, fb); });
    g_records.erase(dead, g_records.end());
    if (g_records.size() >= kMaxRecords)
      g_records.erase(g_records.begin(), g_records.begin() + ptrdiff_t(kMaxRecords / 4));
  }
  g_records.push_back(std::move(r));
}

}  // namespace bgi

const std::vector<BgiText>& bgi_text_layer(std::vector<uint32_t>* pixels) {
  const bgi::State& s = bgi::st();
  bgi::g_visible.clear();
  if (pixels) pixels->clear();
  if (!s.initialized) return bgi::g_visible;
  for (const bgi::Record& r : bgi::g_records)
    if (bgi::shows(r, s.fb)) {
      bgi::g_visible.push_back(r.item);
      if (pixels) pixels->insert(pixels->end(), r.at.begin(), r.at.end());
    }
  return bgi::g_visible;
}
