// Chart entries of the table commands: the three-dimensional bar chart of a
// table and the polygon chart of its profiles. Graphics mode wipes the text
// page, so the page and its cursor are kept and put back afterwards: the
// command's screen comes back exactly as it was.
#include "tables/chart.h"

#include <cstdint>
#include <cstring>

#include "base/_alloc.h"
#include "graphics/hist3d.h"
#include "graphics/tavopoly.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "ui/messages.h"

namespace {

// The text page and cursor while a chart holds the screen.
class KeptTextScreen {
 public:
  KeptTextScreen() : page_(pc::kPageBytes, "chart", __LINE__) {
    if (!page_) return;
    std::memcpy(page_.get(), pc::text_page(), pc::kPageBytes);
    pc::get_cursor(row_, col_);
    pc::get_cursor_shape(start_, end_);
  }
  ~KeptTextScreen() {
    if (!page_) return;
    std::memcpy(pc::text_page(), page_.get(), pc::kPageBytes);
    pc::set_cursor(row_, col_);
    pc::set_cursor_shape(start_, end_);
  }
  KeptTextScreen(const KeptTextScreen&) = delete;
  KeptTextScreen& operator=(const KeptTextScreen&) = delete;
  bool ok() const { return bool(page_); }

 private:
  TrackedArray<uint8_t> page_;
  int row_ = 0, col_ = 0, start_ = 0, end_ = 0;
};

// A chart's 1 goes on; its 0 (F10) and -1 (refused, shown) end the command.
int chart_result(int rc) { return rc == 1 ? 1 : 0; }

}  // namespace

int table_hist3d(const double* t, int nr, int nc, const char* rlabels, const char* clabels, const char* title,
                 const char* rname, const char* cname, const char* chart_title) {
  KeptTextScreen keep;
  if (!keep.ok()) {
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  return chart_result(hist3d(t, nr, nc, rlabels, clabels, title, rname, cname, chart_title));
}

int table_poligons(const double* t, int nr, int nc, const char* rlabels, const char* clabels, const char* title) {
  KeptTextScreen keep;
  if (!keep.ok()) {
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  return chart_result(poligons(t, nr, nc, rlabels, clabels, title, "", "", ""));
}
