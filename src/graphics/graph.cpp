// graph: the start-up computation of the graphics screen (fonts, colours and
// the named areas every chart draws in).
#include "graphics/graph.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/bgi/graphics.h"
#include "platform/dos.h"

// Computes where the charts draw and in which colours, and keeps the results in globals.
// setupGraph calls setup_graph_checked, which registers both fonts, opens graphics just long
// enough to read the screen limits and measure the letter H, closes it again and passes the
// numbers to set_graph_layout. The layout function draws nothing and works from its arguments
// alone, so it can be run for any screen size. The layout is computed only when the earlier steps
// succeed; after a failure the areas and colours keep their previous values.
GraphFont font1{SMALL_FONT, 4, 0, 0};
GraphFont font2{TRIPLEX_FONT, 4, 0, 0};

GraphArea headArea, corMain, corMessage, corVMessage, helpArea;
GraphArea histHelp, histEdit, histEditHead, histEditPrompt, histEditName;
GraphArea histMain, histNames, histHead, histStat, histLink, histErr, histRes;
GraphArea histMessage, histDelim;

int maxColor, headColor, helpColor, borderColor, textColor, cursorColor;
namespace graph {
GraphArea message;
int colors[3];
int fills[2];
int rcircle, xcursor, ycursor;
int xmax, ymax;
int driver, mode;
int errorCode;
}  // namespace graph

namespace {

// Gives the first row below the area, not its last row, so an area placed at this y touches the
// other without overlap.
int bottom(const GraphArea& a) { return a.y + a.height; }

// Registers a stroked font: the file of that name in the installation
// directory when there is one (it overrides the program's own), else the
// copy linked into the program.
int register_font(const char* name, const unsigned char* linked, size_t linked_size) {
  FILE* fp = pc::fopen_dos(name, "rb");
  if (!fp) return registerbgifont_sized(linked, linked_size);
  std::vector<unsigned char> data;
  unsigned char buf[4096];
  size_t got;
  // Reading stops once about 1 MiB is held, so an oversized file cannot fill memory.
  while ((got = std::fread(buf, 1, sizeof buf, fp)) > 0 && data.size() < (1u << 20))
    data.insert(data.end(), buf, buf + got);
  // The stream's error flag has to be read before fclose, as fp is invalid afterwards.
  bool bad = std::ferror(fp) != 0;
  std::fclose(fp);
  if (bad) return grIOerror;
  return registerbgifont_sized(data.data(), data.size());
}

// Needs an open graphics mode. The style is set first because textwidth and textheight measure in
// the current style.
void measure(GraphFont& f) {
  settextstyle(f.font, HORIZ_DIR, f.size);
  f.width = textwidth("H");
  f.height = textheight("H");
}

}  // namespace

void set_graph_layout(int xmax_, int ymax_, int maxcolor_, int h1, int w1, int h2) {
  graph::xmax = xmax_;
  graph::ymax = ymax_;
  maxColor = maxcolor_;
  headColor = helpColor = borderColor = textColor = maxColor;
  // Two-colour screens draw everything in colour 1; the four-colour CGA
  // palette lacks the bright colours, so it uses its largest one.
  bool full = maxColor >= 15;
  cursorColor = full ? 11 : maxColor;
  graph::colors[0] = full ? 12 : maxColor;
  graph::colors[1] = full ? 10 : maxColor;
  graph::colors[2] = full ? 9 : maxColor;
  graph::fills[0] = 3;
  graph::fills[1] = 5;
  graph::rcircle = 2;
  graph::xcursor = graph::ycursor = 3;

  const bool tall = graph::ymax > 200;
  headArea = {0, 0, graph::xmax + 1, h2};
  graph::message = {0, h2, graph::xmax + 1, h2};
  corMain.x = h2 * 3 / 2;
  corMain.y = h2 + 2;
  corMain.width = graph::xmax + 1 - corMain.x;
  // With ymax 479, h1 10 and h2 20, corMain starts at row 22 and is 480 - 22 - 45 = 413 high. It
  // ends before row 435, corMessage covers 445 to 464 and helpArea 470 to 479. With ymax 199 the
  // gaps shrink: corMain ends before row 169 and corMessage covers 170 to 189, right above
  // helpArea.
  corMain.height = tall ? graph::ymax + 1 - corMain.y - (h1 + h2) * 3 / 2 : graph::ymax - corMain.y - (h1 + h2);
  corMessage = {corMain.x, tall ? bottom(corMain) + h2 / 2 : bottom(corMain) + 1, corMain.width, h2};
  corVMessage = {0, corMain.y, h2, corMain.height};
  helpArea = {0, graph::ymax - h1 + 1, graph::xmax + 1, h1};
  histHelp = {0, tall ? helpArea.y - h1 * 3 / 2 + 1 : helpArea.y - h1, graph::xmax + 1, h1};
  histEdit.height = tall ? 3 * h1 : 2 * h1 + 4;
  histEdit.y = graph::ymax - histEdit.height + 1;
  histEditHead.y = histEdit.y;
  histEditHead.height = h1;
  histEditPrompt.y = histEditHead.y + (tall ? h1 * 3 / 2 : h1);
  histEditPrompt.height = h1;
  histEditName.y = histEditPrompt.y;
  histEditName.height = h1;
  histMain.x = 10 * w1;
  histMain.y = bottom(graph::message) + (tall ? h1 : h1 / 2);
  histMain.width = graph::xmax - histMain.x - 10 * w1 + 1;
  // Room left above the higher of the help and edit areas, less space for the names line. A room
  // of 388 gives height 388 - 387 % 4 = 385; no room at all gives 1.
  int h = std::min(histHelp.y, histEdit.y) - histMain.y - (tall ? h1 * 3 / 2 : h1);
  // The largest height of the form 4k + 1 that fits.
  histMain.height = h >= 1 ? h - (h - 1) % 4 : 1;
  histNames = {histMain.x, bottom(histMain), histMain.width, h1};
  const int step = tall ? h1 * 3 / 2 : h1;
  histHead.y = histMain.y;
  histStat.y = histHead.y + step;
  histLink.y = histStat.y + step;
  histErr.y = histLink.y + step;
  histRes.y = histErr.y + step;
  // Only y and height are set for these five; x and width keep the values they had.
  for (GraphArea* a : {&histHead, &histStat, &histLink, &histErr, &histRes}) a->height = h1;
  histMessage.y = histMain.y;
  histMessage.height = bottom(histRes) + h1 / 2 - histMessage.y;
  histDelim = {0, bottom(histMain) - h1 / 2, 5 * w1, h1};
}

int setup_graph_checked(std::string& error) {
  struct Font {
    const char* file;
    const unsigned char* linked;
    size_t size;
  };
  for (const Font& f : {Font{kTriplexFontFile, triplex_font, triplex_font_size},
                        Font{kSmallFontFile, small_font, small_font_size}}) {
    int rc = register_font(f.file, f.linked, f.size);
    if (rc < 0) {
      error = std::string(f.file) + ": " + grapherrormsg(rc);
      return rc;
    }
  }
  graph::driver = DETECT;
  graph::mode = 0;
  initgraph(&graph::driver, &graph::mode, "");
  // Reading graphresult also resets it, so the code is stored once and then tested from the
  // variable.
  graph::errorCode = graphresult();
  if (graph::errorCode != grOk) {
    error = grapherrormsg(graph::errorCode);
    return graph::errorCode;
  }
  if (graph::driver == DETECT) setgraphmode(4);
  int mc = getmaxcolor(), mx = getmaxx(), my = getmaxy();
  font1 = {SMALL_FONT, 4, 0, 0};
  font2 = {TRIPLEX_FONT, 4, 0, 0};
  measure(font1);
  measure(font2);
  // Collects a failure of either measurement, and must run before closegraph ends the session.
  graph::errorCode = graphresult();
  closegraph();
  if (graph::errorCode != grOk) {
    error = grapherrormsg(graph::errorCode);
    return graph::errorCode;
  }
  set_graph_layout(mx, my, mc, font1.height, font1.width, font2.height);
  return 0;
}

void setupGraph() {
  std::string error;
  if (setup_graph_checked(error) != 0) {
    std::printf("%s\n", error.c_str());
    std::exit(1);
  }
}
