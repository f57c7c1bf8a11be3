#!/usr/bin/env python3
"""The module map of src/: writes docs/modules.md, or checks it.

    tools/modules_map.py            print the map on standard output
    tools/modules_map.py --write    write docs/modules.md
    tools/modules_map.py --check    exit 1 when a source file of src/ has no
                                    row in docs/modules.md, or a file the map
                                    names no longer exists
    tools/modules_map.py --self-test  the checker on a small made-up tree

One row per source file: its path, the first sentence of its opening
comment, the menu command codes whose entry function it defines, and the
test files that exercise it. A unit test exercises a file when it includes
a header (itself, or through a fixture of tests/unit) that declares a name
the file defines (and the file includes that header), and uses that name; a header is exercised by the tests
that include it. Key scripts and the unit tests that only run the program
are tied to files by their plain name through the vocabulary bridge below.
"""
import argparse
import fnmatch
import os
import re
import sys

# The vocabulary bridge: the plain names the tests use, what they stand for,
# and the files (patterns under src/) that hold it. A test file whose name
# is the plain name or starts with it and "_" belongs to these files; the
# longest plain name that fits wins.
BRIDGE = [
    ("assoc", "measures of association", ["analyses/mes_ass.*", "analyses/assoc.cpp"]),
    ("tables_assoc", "measures of association", ["analyses/mes_ass.*", "analyses/assoc.cpp"]),
    ("block", "block structure of a two-way table", ["analyses/blockrev.*", "analyses/quasiblk.*"]),
    ("chain", "chains of category variables", ["database/selchn.*"]),
    ("chart", "the charts of the table commands", ["tables/chart.*", "graphics/hist3d.*", "graphics/tavopoly.*"]),
    ("hist3d", "the three-dimensional bar chart", ["graphics/hist3d.*"]),
    ("plotkit", "the chart kit", ["graphics/lev_util.*", "graphics/gr_util.cpp"]),
    ("cluster", "cluster analysis", ["multivariate/cluster.*", "multivariate/classerv.*"]),
    ("corran", "correspondence analysis", ["multivariate/corran.*", "multivariate/add.*", "multivariate/add1.*",
                                           "multivariate/corrserv.*"]),
    ("corran_map", "the correspondence maps", ["multivariate/coran2d.*"]),
    ("corran_titanic", "the correspondence maps", ["multivariate/corran.*", "multivariate/coran2d.*"]),
    ("corrmap", "the correspondence maps", ["multivariate/coran1d.*", "multivariate/coran1t.*",
                                            "multivariate/coran2d.*"]),
    ("db", "the database directory and its variable files", ["database/varfile.*", "database/param.*",
                                                             "interchange/rsf.*", "interchange/wrsf.cpp"]),
    ("db_read_table", "table files", ["interchange/read_tab.*"]),
    ("dinclass", "dynamic classification", ["multivariate/dinclass.*"]),
    ("dtree", "the decision tree", ["multivariate/determ_a.*"]),
    ("editor", "the data and matrix editors", ["interchange/se.*", "interchange/se_supp.*", "interchange/sme.*",
                                               "interchange/vred.*", "interchange/matred.*"]),
    ("entry", "the field editors of the dialogues", ["ui/readstr.*", "ui/quest.*", "ui/stred.*",
                                                     "database/common6.*"]),
    ("etalon", "reference cases", ["transform/etalon.*"]),
    ("evol", "tests of the evolution of a chain", ["multivariate/evold.*"]),
    ("exchange", "data files of other programs", ["interchange/impdata.*", "interchange/expdata.*",
                                                  "interchange/dataset.*", "interchange/csvin.*",
                                                  "interchange/csvout.*", "interchange/rstat.*",
                                                  "interchange/dbio.*", "interchange/xcli.*",
                                                  "interchange/pickfile.*"]),
    ("export", "export to a text file", ["interchange/export.*", "interchange/txtdata.*"]),
    ("save_special", "export to a text file", ["interchange/export.*"]),
    ("import", "import of a text file", ["interchange/import.*", "interchange/txtdata.*"]),
    ("factgro", "factor grouping", ["transform/fact_gro.*"]),
    ("filepanel", "the disk browser", ["ui/file_pan.*"]),
    ("panel", "the disk browser", ["ui/file_pan.*"]),
    ("help", "the help viewer", ["ui/showhelp.*", "ui/helpfile.*"]),
    ("hint", "the hint line and warning boxes", ["ui/common2.cpp", "ui/warn.cpp", "ui/messages.h"]),
    ("histogram", "the histogram command", ["histogram/*"]),
    ("hypot", "hypothesis tests of a two-way table", ["analyses/hypot.*"]),
    ("keys", "the key reader", ["ui/agetch.cpp", "ui/keys.h"]),
    ("lexicon", "the lexicon of texts", ["shell/re_data.*"]),
    ("load", "loading variables", ["interchange/rsf.*"]),
    ("loglin", "the log-linear workbench and the joint variable", ["analyses/loglan.cpp", "analyses/fitting1.*",
                                                                  "analyses/llad.*", "analyses/workconf.*",
                                                                  "analyses/logmul.*"]),
    ("markov", "Markov chains", ["multivariate/marchar.*", "multivariate/marserv.*"]),
    ("menu", "the main menu", ["shell/vers0.*", "shell/tavo.*"]),
    ("menu_shell", "the command shell", ["shell/tavoexit.cpp", "platform/command.*"]),
    ("mulcont", "the multi-way table", ["analyses/mulcont.cpp"]),
    ("npar", "the rank tests", ["numerics/npar.*", "analyses/npartest.cpp"]),
    ("printer", "printer and output settings", ["printing/environ.*", "printing/device.*", "tables/tprint.*"]),
    ("printing", "printing", ["printing/*", "tables/tprint.*"]),
    ("qsym", "quasi-symmetry models", ["analyses/qsym.*"]),
    ("quit", "quitting", ["shell/tavo.*", "interchange/wrsf.cpp"]),
    ("readme", "the first steps of the README", ["shell/tavo.*"]),
    ("ref", "the information screens", ["database/ref.*"]),
    ("save", "saving variables", ["interchange/wrsf.cpp"]),
    ("script", "the key-script front end", ["frontends/script/*"]),
    ("startup", "start-up and the installation files", ["shell/tavo.*", "shell/re_data.*", "frontends/main.cpp"]),
    ("sys", "SPSS/PC+ system files", ["interchange/r_s.*", "interchange/wrt_sys.*", "interchange/sysfile.*"]),
    ("tables", "the two-way table and the table viewer", ["tables/prttab.*", "tables/table.*", "tables/table1.cpp",
                                                          "analyses/bicont.*"]),
    ("terminal", "the terminal front end", ["frontends/terminal/*"]),
    ("transform", "transformations of variables and objects", ["transform/aggreg.*", "transform/categ.*",
                                                               "transform/transf.*"]),
    ("trec", "trajectories", ["multivariate/trec.*"]),
    ("window", "the window front end", ["frontends/window/*"]),
]

# Original module names that do not say what they hold, with their plain
# names (the rest of the names are plain already, or explained by the
# table's first column).
CRYPTIC = [
    ("analyses/mes_ass", "measures of association (assoc)"),
    ("analyses/bicont", "the two-way table (tables)"),
    ("analyses/blockrev, analyses/quasiblk", "block structure (block)"),
    ("analyses/hypot", "hypothesis tests (hypot)"),
    ("analyses/loglan, fitting1, llad, workconf", "the log-linear workbench (loglin)"),
    ("analyses/logmul", "the joint variable (loglin)"),
    ("analyses/mulcont", "the multi-way table (mulcont)"),
    ("analyses/qsym", "quasi-symmetry models (qsym)"),
    ("database/catal, subcatal", "the variable selection dialogue"),
    ("database/common1, common4, common5, common6", "variable bookkeeping, marked lists, field editors"),
    ("database/param", "data on disk and the iteration settings (db)"),
    ("database/ref", "the F2/F3 information screens (ref)"),
    ("database/selchn", "chains of variables (chain)"),
    ("graphics/lev_util, gr_util", "the chart kit (plotkit)"),
    ("graphics/tavopoly", "polygon charts (chart)"),
    ("histogram/s, prep, order, draw_one, grvar, colocol", "the histogram's display, classes, orders, "
     "drawing, new variable and normal curve (histogram)"),
    ("interchange/se, se_supp", "the data spreadsheet (editor_grid, editor_numbers)"),
    ("interchange/sme, matred", "the matrix editor (editor_matrix)"),
    ("interchange/vred", "the data editor command (editor)"),
    ("interchange/rsf, wrsf", "loading and saving variables (load, save, db)"),
    ("interchange/r_s, wrt_sys, sysfile", "SPSS/PC+ system files (sys)"),
    ("multivariate/add, add1, corrserv", "correspondence analysis: results, menus, engine (corran)"),
    ("multivariate/coran1d, coran1t, coran2d", "the correspondence maps (corrmap)"),
    ("multivariate/classerv", "the cluster engine (cluster)"),
    ("multivariate/determ_a", "the decision tree (dtree)"),
    ("multivariate/evold", "tests of the evolution of a chain (evol)"),
    ("multivariate/marchar, marserv", "Markov chains (markov)"),
    ("multivariate/trec", "trajectories (trec)"),
    ("numerics/distr", "probability distributions (distr)"),
    ("numerics/npar", "rank tests (npar)"),
    ("shell/vers0", "the main menu (menu)"),
    ("shell/re_data", "the readers of the installation files (startup, lexicon)"),
    ("tables/prttab, tprint", "the table viewer and report printing (tables)"),
    ("transform/etalon", "reference cases (etalon)"),
    ("transform/fact_gro", "factor grouping (factgro)"),
    ("transform/transf", "selection and deletion of objects (transform)"),
    ("ui/agetch", "the key reader (keys)"),
    ("ui/alex, once", "cell operations of the text screen (ui_screen)"),
    ("ui/common2, common3, warn", "hint line, dialogue keys, warnings (ui_messages, hint)"),
    ("ui/file_pan", "the disk browser (filepanel, panel)"),
    ("ui/primit1", "string and bit helpers"),
    ("ui/tpcon", "framed text windows (tpcon)"),
]

KEYWORDS = set("""
if for while switch return sizeof alignof decltype static_cast reinterpret_cast const_cast dynamic_cast
catch operator new delete throw noexcept static_assert defined int void char double float long short
unsigned signed bool auto const constexpr static inline extern struct class enum union namespace using
typedef template typename explicit virtual public private protected friend
""".split())

# Longer lists of tests are shown as a count: such a file is shared ground.
MAX_LISTED_TESTS = 8
# Longest purpose shown; a longer first sentence is cut at a word.
MAX_PURPOSE = 200


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r'"(?:\\.|[^"\\])*"', '""', text)


def purpose(path):
    """The first sentence of the file's opening comment."""
    words = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            s = line.strip()
            if not s.startswith("//"):
                break
            words.append(s[2:].strip())
    text = " ".join(w for w in words if w)
    sentence = text
    for m in re.finditer(r"\.(\s|$)", text):
        if m.start() >= 20:
            sentence = text[: m.start() + 1]
            break
    if len(sentence) > MAX_PURPOSE:
        sentence = sentence[: sentence.rfind(" ", 0, MAX_PURPOSE)].rstrip(",;:") + " ..."
    return sentence.replace("|", "\\|")


def declared_names(text):
    code = strip_comments(text)
    names = {n for n in re.findall(r"\b([A-Za-z_]\w*)\s*\(", code) if n not in KEYWORDS}
    names |= set(re.findall(r"\b(?:class|struct)\s+([A-Za-z_]\w*)\s*[{:]", code))
    return names


def defined_names(text):
    """Functions (and classes with out-of-line members) a .cpp defines."""
    names = set()
    for line in strip_comments(text).splitlines():
        if not re.match(r"[A-Za-z_]", line) or line.rstrip().endswith(";"):
            continue
        if re.match(r"(namespace|using|typedef|template\s*<[^>]*>\s*$)", line):
            continue
        m = re.search(r"\b([A-Za-z_]\w*)(\s*::\s*~?[A-Za-z_]\w*)?\s*\(", line)
        if m and m.group(1) not in KEYWORDS:
            names.add(m.group(1))
    return names


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def includes(text):
    return re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, flags=re.M)


def list_files(root, sub, exts):
    out = []
    base = os.path.join(root, sub)
    for d, _, files in os.walk(base):
        for name in files:
            if name.endswith(exts):
                out.append(os.path.relpath(os.path.join(d, name), root).replace(os.sep, "/"))
    return sorted(out)


def command_codes(root, sources):
    """Entry function name -> command codes, from the shell's entry list
    (codes in its comments) and from the rows of its dispatch table."""
    codes = {}
    shell = [p for p in sources if p.startswith("src/shell/")]
    enum_values = {}
    for p in shell:
        if p.endswith(".h"):
            for name, value in re.findall(r"\b([A-Za-z_]\w*)\s*=\s*(\d+)\b", strip_comments(read(os.path.join(root, p)))):
                enum_values[name] = int(value)
    for p in shell:
        text = read(os.path.join(root, p))
        if p.endswith("commands.h"):
            for name, comment in re.findall(r"^\w[\w\s\*]*?\b(\w+)\s*\([^;]*\);\s*//\s*([\d,\s-]+)", text, flags=re.M):
                for part in re.findall(r"\d+(?:-\d+)?", comment):
                    lo, _, hi = part.partition("-")
                    for c in range(int(lo), int(hi or lo) + 1):
                        codes.setdefault(name, set()).add(c)
        for code, entry in re.findall(r"\{\s*([\w:]+)\s*,\s*([A-Za-z_]\w*)\s*,", strip_comments(text)):
            key = code.split("::")[-1]
            value = int(code) if code.isdigit() else enum_values.get(key)
            if value is not None:
                codes.setdefault(entry, set()).add(value)
    return codes


def format_codes(codes):
    codes = sorted(codes)
    parts, i = [], 0
    while i < len(codes):
        j = i
        while j + 1 < len(codes) and codes[j + 1] == codes[j] + 1:
            j += 1
        parts.append(str(codes[i]) if j == i else f"{codes[i]}-{codes[j]}" if j > i + 1 else f"{codes[i]}, {codes[j]}")
        i = j + 1
    return ", ".join(parts)


def bridge_entry(test_stem):
    best = None
    for plain, what, patterns in BRIDGE:
        if test_stem == plain or test_stem.startswith(plain + "_"):
            if best is None or len(plain) > len(best[0]):
                best = (plain, what, patterns)
    return best


def matches(path, patterns):
    rel = path[len("src/"):]
    return any(fnmatch.fnmatch(rel, p) for p in patterns)


def build_map(root):
    sources = list_files(root, "src", (".cpp", ".h"))
    texts = {p: read(os.path.join(root, p)) for p in sources}
    source_set = set(sources)
    decl = {p: declared_names(t) for p, t in texts.items() if p.endswith(".h")}
    defs = {p: defined_names(t) for p, t in texts.items() if p.endswith(".cpp")}

    # name -> the .cpp files that define it
    definers = {}
    for p, names in defs.items():
        for n in names:
            definers.setdefault(n, set()).add(p)

    # The headers a .cpp may implement: those it includes.
    implementers = {p: {"src/" + inc for inc in includes(texts[p])} for p in defs}

    tests = {p: set() for p in sources}
    unit_dir = os.path.join(root, "tests", "unit")
    test_files = list_files(root, "tests/unit", (".cpp",)) + list_files(root, "tests/fuzz", (".cpp",))
    key_files = list_files(root, "tests/keys", (".keys",))

    def local_closure(path, seen):
        """The test's own text and that of the tests/unit headers it includes."""
        text = read(os.path.join(root, path))
        parts = [text]
        for inc in includes(text):
            local = os.path.join(unit_dir, inc)
            rel = "tests/unit/" + inc
            if os.path.isfile(local) and rel not in seen:
                seen.add(rel)
                parts += local_closure(rel, seen)
        return parts

    for t in test_files:
        parts = local_closure(t, {t})
        text = "\n".join(parts)
        used = set(re.findall(r"\b[A-Za-z_]\w*\b", strip_comments(text)))
        src_incs = {"src/" + inc for part in parts for inc in includes(part) if "src/" + inc in source_set}
        for h in src_incs:
            tests[h].add(t)
            for n in decl.get(h, ()) & used:
                for cpp in definers.get(n, ()):
                    if h in implementers[cpp]:
                        tests[cpp].add(t)
        if not src_incs:
            entry = bridge_entry(os.path.splitext(os.path.basename(t))[0])
            if entry:
                for p in sources:
                    if matches(p, entry[2]):
                        tests[p].add(t)
    for k in key_files:
        entry = bridge_entry(os.path.splitext(os.path.basename(k))[0])
        if entry:
            for p in sources:
                if matches(p, entry[2]):
                    tests[p].add(k)

    key_names = [k[len("tests/"):] for k in key_files]
    codes = command_codes(root, sources)
    file_codes = {}
    for entry, cs in codes.items():
        for cpp in definers.get(entry, ()):
            file_codes.setdefault(cpp, set()).update(cs)

    rows = []
    for p in sources:
        units = sorted(t[len("tests/"):] for t in tests[p] if not t.startswith("tests/keys/"))
        keys = sorted(t[len("tests/"):] for t in tests[p] if t.startswith("tests/keys/"))
        if len(units) > MAX_LISTED_TESTS:
            cells = [f"used by {len(units)} unit test files"]
        else:
            cells = [f"`{s}`" for s in units]
        # Key scripts of one plain name are shown as their pattern when the
        # file takes every script the pattern names.
        groups = {}
        for k in keys:
            groups.setdefault(bridge_entry(os.path.splitext(os.path.basename(k))[0])[0], []).append(k)
        for plain, ks in sorted(groups.items()):
            every = [k for k in key_names if fnmatch.fnmatch(k, f"keys/{plain}_*.keys") or k == f"keys/{plain}.keys"]
            if len(ks) >= 3 and sorted(ks) == sorted(every):
                cells.append(f"`keys/{plain}_*.keys` ({len(ks)})")
            else:
                cells += [f"`{k}`" for k in ks]
        cell = ", ".join(cells)
        rows.append((p, purpose(os.path.join(root, p)), format_codes(file_codes.get(p, ())), cell))
    return rows


def render(root):
    rows = build_map(root)
    out = []
    out.append("# The module map")
    out.append("")
    out.append("Generated by `tools/modules_map.py --write`; run it again after adding, moving or")
    out.append("removing a file (the unit test `modules_map` fails while a file of `src/` has no row")
    out.append("here, or a row names a file that is gone).")
    out.append("")
    out.append("Columns: the file; the first sentence of its opening comment; the menu command codes")
    out.append("whose entry it defines (the dispatch table of `src/shell/`); the tests that exercise")
    out.append("it (unit tests that include its declarations and use them, and the key scripts and")
    out.append("program runs whose plain name the vocabulary bridge below ties to it). A file used")
    out.append(f"by more than {MAX_LISTED_TESTS} unit test files shows their count only.")
    out.append("")
    out.append("## Files")
    out.append("")
    out.append("| File | Purpose | Codes | Tests |")
    out.append("|---|---|---|---|")
    for p, what, codes, tests in rows:
        out.append(f"| `{p}` | {what} | {codes} | {tests} |")
    out.append("")
    out.append("## Vocabulary bridge")
    out.append("")
    out.append("Modules keep their original names; tests and this map speak of them in plain names.")
    out.append("")
    out.append("### Original names")
    out.append("")
    out.append("| Module | What it is (plain name) |")
    out.append("|---|---|")
    for module, what in CRYPTIC:
        out.append(f"| `{module}` | {what} |")
    out.append("")
    out.append("### Plain names of the tests")
    out.append("")
    out.append("A test file named `NAME.cpp`, `NAME_*.cpp` or `NAME_*.keys` is about these files;")
    out.append("the longest name that fits wins.")
    out.append("")
    out.append("| Plain name | What | Files |")
    out.append("|---|---|---|")
    for plain, what, patterns in sorted(BRIDGE):
        files = ", ".join(f"`src/{p}`" for p in patterns)
        out.append(f"| `{plain}` | {what} | {files} |")
    out.append("")
    return "\n".join(out)


def check(root, doc):
    """Problems of the written map: source files without a row, and files
    named in it that no longer exist."""
    problems = []
    try:
        text = read(doc)
    except OSError as e:
        return [f"cannot read {doc}: {e.strerror}"]
    rows = set()
    for line in text.splitlines():
        m = re.match(r"\|\s*`(src/[^`]+)`\s*\|", line)
        if m:
            rows.add(m.group(1))
        for name in re.findall(r"`([^`\s]+)`", line):
            if "*" in name:
                pattern = name if name.startswith(("src/", "tests/")) else None
                if pattern and not any(fnmatch.fnmatch(f, pattern) for f in list_files(root, pattern.split("/")[0], ("",))):
                    problems.append(f"{pattern}: named in the map, no file matches")
                continue
            if re.fullmatch(r"(src/[\w/.-]+\.(cpp|h))", name):
                path = name
            elif re.fullmatch(r"(unit|keys|fuzz)/[\w.-]+\.(cpp|h|keys)", name):
                path = "tests/" + name
            else:
                continue
            if not os.path.isfile(os.path.join(root, path)):
                problems.append(f"{path}: named in the map, no longer exists")
    for p in list_files(root, "src", (".cpp", ".h")):
        if p not in rows:
            problems.append(f"{p}: no row in the map")
    return sorted(set(problems))


def self_test():
    """The checker on a small tree: a complete map passes; a new source
    file, a removed source file and a removed test are each reported."""
    import tempfile

    global BRIDGE
    BRIDGE = [("kit", "the box kit", ["kit/*"])]
    failures = []

    def expect(root, wanted):
        got = check(root, os.path.join(root, "docs", "modules.md"))
        if got != wanted:
            failures.append(f"expected {wanted}, got {got}")

    with tempfile.TemporaryDirectory() as root:
        def put(rel, text):
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)

        put("src/kit/box.h", "// The box kit.\n#pragma once\nint box_area(int w, int h);\n")
        put("src/kit/box.cpp", '// The box kit.\n#include "kit/box.h"\nint box_area(int w, int h) { return w * h; }\n')
        put("tests/unit/kit_box.cpp", '#include "kit/box.h"\nint t = box_area(2, 3);\n')
        put("tests/keys/kit_open.keys", "# The box opens.\n")
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "modules.md"), "w", encoding="utf-8") as f:
            f.write(render(root))
        with open(os.path.join(root, "docs", "modules.md"), encoding="utf-8") as f:
            row = [line for line in f if line.startswith("| `src/kit/box.cpp`")]
            if not row or "`unit/kit_box.cpp`" not in row[0] or "`keys/kit_open.keys`" not in row[0]:
                failures.append(f"the tests of box.cpp are not in its row: {row}")
        expect(root, [])
        put("src/kit/lid.cpp", "// The lid.\n")
        expect(root, ["src/kit/lid.cpp: no row in the map"])
        os.remove(os.path.join(root, "src/kit/lid.cpp"))
        os.remove(os.path.join(root, "tests/unit/kit_box.cpp"))
        expect(root, ["tests/unit/kit_box.cpp: named in the map, no longer exists"])
        os.remove(os.path.join(root, "src/kit/box.h"))
        expect(root, ["src/kit/box.h: named in the map, no longer exists",
                      "tests/unit/kit_box.cpp: named in the map, no longer exists"])
        os.remove(os.path.join(root, "src/kit/box.cpp"))
        expect(root, ["src/kit/*: named in the map, no file matches",
                      "src/kit/box.cpp: named in the map, no longer exists",
                      "src/kit/box.h: named in the map, no longer exists",
                      "tests/unit/kit_box.cpp: named in the map, no longer exists"])
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="The module map of src/.")
    ap.add_argument("--root", default=os.path.dirname(here), help="the source tree (default: the checkout)")
    mode = ap.add_mutually_exclusive_group()
    mode.add_argument("--write", action="store_true", help="write docs/modules.md")
    mode.add_argument("--check", action="store_true", help="check docs/modules.md against the tree")
    mode.add_argument("--self-test", action="store_true", help="run the checker on a small made-up tree")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    doc = os.path.join(args.root, "docs", "modules.md")
    if args.check:
        problems = check(args.root, doc)
        for p in problems:
            print(p, file=sys.stderr)
        if problems:
            print("docs/modules.md is out of date: run tools/modules_map.py --write", file=sys.stderr)
            return 1
        return 0
    text = render(args.root)
    if args.write:
        with open(doc, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
