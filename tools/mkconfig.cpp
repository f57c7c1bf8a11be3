// Compiles the readable menu source (install/config.menu) into config.tvo:
// header, box rows, node texts, node rows, frame characters, bar line.
// Checks the tree while doing so and refuses a source whose menu would not
// work: duplicate nodes, unknown parents, too many items, texts wider than
// their box, clashing letters, boxes outside the work area.
//
// Usage: mkconfig SOURCE OUTPUT
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Number 0 is kept for the root, so a kMaxNodes of 60 lets the source use 1 to 59.
constexpr int kMaxNodes = 60, kMaxBoxes = 20, kMaxChildren = 10, kMaxText = 38;

// The bottom row is not stored, because it follows from top and the number of items: top 3 with 5
// items ends at row 7.
struct Box {
  int top, left, right, fg, bg, blink;
};
// A box of -1 means the node opens none, and a key of 0 means it has no hot key. The children stay
// in source order.
struct Node {
  int number = -1, parent = -1;
  std::string text;
  char key = 0;
  int box = -1;
  std::vector<int> children;
};

// Printed by fail; 0 stands for errors that belong to no single line.
int line_no = 0;
std::string source_name;

[[noreturn]] void fail(const std::string& why) {
  std::cerr << source_name << ":" << line_no << ": " << why << "\n";
  std::exit(1);
}

std::string quoted(std::istringstream& in) {
  in >> std::ws;
  if (in.get() != '"') fail("expected a quoted text");
  std::string s;
  int c;
  while ((c = in.get()) != EOF && c != '"') s += static_cast<char>(c);
  if (c != '"') fail("unterminated text");
  return s;
}

int number(std::istringstream& in) {
  int v;
  if (!(in >> v)) fail("expected a number");
  return v;
}

char first_capital(const std::string& s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return c;
  return 0;
}

}  // namespace

// Reads all lines, links children to parents, checks the boxes and then builds the whole output in
// memory, so a refused source never touches the output. Returns 2 for wrong usage; fail exits with
// 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkconfig SOURCE OUTPUT\n";
    return 2;
  }
  source_name = argv[1];
  std::ifstream src(argv[1]);
  if (!src) fail("cannot open");

  std::vector<std::string> headings;
  std::vector<int> frame;
  // These hold for the boxes that follow, until the next colours line.
  int fg = 7, bg = 1, blink = 0;
  std::vector<Box> boxes;
  std::map<int, Node> nodes;
  std::vector<int> order;

  std::string line;
  while (std::getline(src, line)) {
    ++line_no;
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    if (word == "bar") {
      for (int i = 0; i < 4; ++i) headings.push_back(quoted(in));
    } else if (word == "frame") {
      for (int i = 0; i < 11; ++i) frame.push_back(number(in));
    } else if (word == "colours") {
      fg = number(in);
      bg = number(in);
      blink = number(in);
    } else if (word == "node") {
      Node n;
      n.number = number(in);
      n.parent = number(in);
      n.text = quoted(in);
      std::string opt;
      while (in >> opt) {
        if (opt == "key") {
          std::string k;
          in >> k;
          if (k.size() != 1) fail("a key is one character");
          n.key = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
        } else if (opt == "box") {
          // The braces matter: they guarantee that the three reads run from left to right, which
          // the arguments of a parenthesised call would not.
          Box b{number(in), number(in), number(in), fg, bg, blink};
          n.box = static_cast<int>(boxes.size());
          boxes.push_back(b);
        } else {
          fail("unknown option " + opt);
        }
      }
      if (n.number < 1 || n.number >= kMaxNodes) fail("node number out of range");
      // This must come before nodes[n.number], which creates the entry.
      if (nodes.count(n.number)) fail("node listed twice");
      nodes[n.number] = n;
      order.push_back(n.number);
    } else {
      fail("unknown line " + word);
    }
  }
  line_no = 0;
  if (headings.size() != 4) fail("no bar line");
  if (frame.size() != 11) fail("no frame characters");
  if (boxes.size() > static_cast<size_t>(kMaxBoxes)) fail("more than 20 boxes");

  Node root;
  root.number = 0;
  nodes[0] = root;
  // Linking waits until all nodes are read, so a parent may be listed after its children.
  for (int k : order) {
    Node& n = nodes[k];
    if (!nodes.count(n.parent)) fail("node " + std::to_string(k) + ": unknown parent");
    nodes[n.parent].children.push_back(k);
  }
  for (int t = 1; t <= 4; ++t)
    if (!nodes.count(t) || nodes[t].parent != 0) fail("the four headings must be nodes 1 to 4 under 0");

  std::set<char> keys;
  for (auto& [k, n] : nodes) {
    if (n.children.size() > static_cast<size_t>(kMaxChildren)) fail("node " + std::to_string(k) + ": more than 10 items");
    if (n.box >= 0) {
      Box& b = boxes[n.box];
      int bottom = b.top + static_cast<int>(n.children.size()) - 1;
      if (n.children.empty()) fail("node " + std::to_string(k) + ": a box without items");
      if (b.top < 3 || bottom > 22 || b.left < 2 || b.right > 79 || b.left > b.right)
        fail("node " + std::to_string(k) + ": box outside the work area");
      std::set<char> letters;
      // Both border columns are left out: left 10 and right 30 give 19.
      int width = b.right - b.left - 1;
      for (int c : n.children) {
        Node& item = nodes[c];
        char l = first_capital(item.text);
        if (!l) fail("node " + std::to_string(c) + ": no capital letter to pick it by");
        if (!letters.insert(l).second) fail("node " + std::to_string(c) + ": its letter is taken in its box");
        // A hot key needs 6 more columns: five for a text like Alt-P and at least one space before
        // it.
        int need = static_cast<int>(item.text.size()) + (item.key ? 6 : 0);
        if (need > width || need > kMaxText) fail("node " + std::to_string(c) + ": text wider than its box");
        if (item.key) {
          std::string tail = std::string("Alt-") + item.key;
          // Pads the item so that its hot key ends at the right edge: in width 19, Print takes 5,
          // Alt-P takes 5 and 9 spaces go between. The width check above keeps this unsigned
          // subtraction from wrapping.
          item.text += std::string(static_cast<size_t>(width) - item.text.size() - tail.size(), ' ') + tail;
        }
      }
    } else if (!n.children.empty() && k != 0) {
      fail("node " + std::to_string(k) + ": items but no box");
    }
    // Hot keys must be unique in the whole menu, but picking letters only within their box.
    if (n.key && !keys.insert(n.key).second) fail("node " + std::to_string(k) + ": its hot key is taken");
  }

  int count = nodes.rbegin()->first + 1;
  std::ostringstream out;
  out << boxes.size() << " " << count << " 0\n";
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    int owner = -1;
    for (auto& [k, n] : nodes)
      if (n.box == static_cast<int>(i)) owner = k;
    int bottom = b.top + static_cast<int>(nodes[owner].children.size()) - 1;
    out << b.top << " " << b.left << " " << bottom << " " << b.right << " " << b.fg << " " << b.bg << " "
        << b.blink << "\n";
  }
  for (int k = 0; k < count; ++k) {
    auto it = nodes.find(k);
    // A gap in the numbering still gets a line, so that a node's position in the list equals its
    // number. The node rows below do the same.
    if (it == nodes.end()) {
      out << "\n";
      continue;
    }
    const Node& n = it->second;
    out << n.text << (n.key ? ")" : "") << "\n";
  }
  for (int k = 0; k < count; ++k) {
    auto it = nodes.find(k);
    if (it == nodes.end()) {
      out << "0 0 -1 -1 0\n";
      continue;
    }
    const Node& n = it->second;
    out << "0 0 " << n.box << " " << n.parent << " " << n.children.size();
    for (int c : n.children) out << " " << c;
    out << "\n";
  }
  for (size_t i = 0; i < frame.size(); ++i) out << frame[i] << (i + 1 < frame.size() ? " " : "\n");
  std::string bar;
  for (const std::string& h : headings) {
    // With at most 19 characters, each heading keeps a space after it in its 20 columns, and the
    // four fill an 80-column line.
    if (h.size() > 19) fail("a heading is longer than 19 characters");
    bar += h + std::string(20 - h.size(), ' ');
  }
  out << bar << "\n";

  // Writing to a temporary name first means a failed write leaves an existing output as it was.
  // The inner block closes the stream before the rename.
  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f << out.str();
    if (!f) fail("cannot write output");
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) fail("cannot write output");
  return 0;
}
