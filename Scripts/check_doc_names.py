#!/usr/bin/env python3
"""Checks that the names the documents mention exist in the tree.

The documents (DOCUMENTS below) are a map of the code: a class, a function, a file or a folder they
name that is no longer there sends a reader astray. Each document is read as Markdown: fenced and
indented code blocks are skipped (they hold commands and their output files), and what is left is
read by these rules:

1. Code names. A span in backticks or in bold that is a C++ name, optionally qualified with `::` and
   optionally followed by `()` (`FQVScreenWorker::DoWork`, `CollectGarbage()`), and that holds an
   upper-case letter, must be a word of a source file (SOURCE_SUFFIXES) or the name of a file without
   its extension (programs and tests are named after their files). A qualified name A::B is found
   when a source file writes A::B, or a file that declares A (class, struct, enum or namespace) has
   the word B. All-lower-case words are not checked, as they are commands of the shell or the system
   (`help`, `run`, `poll()`) as often as names of the code; nor are hexadecimal numbers (`AA0000`, a
   colour). A span NAME=value is checked as NAME. Names of other programs that the documents
   mention are listed in OUTSIDE_NAMES. This check and its tests (SKIPPED_SOURCES) are not read as
   sources: they name made-up and outside names on purpose.
2. Paths. A word with a slash (in the text or alone in backticks) or a file name with one of
   FILE_SUFFIXES is a path:
   - one that begins with a folder or file at the top of the tree is read from the top;
   - a header written Area/Name.h is the runtime module's Source/Quorvin/Public/Area/Name.h (the
     documents' own rule: a header anywhere else is written with the folder it is in);
   - another word with a slash whose first part is the name of a folder in the tree (Rendering/Links,
     Private/K2Nodes, Threaded/) must be the end of a path in the tree, and so must a bare file name
     (HostSessionRun.cpp); words with a slash whose first part names no folder (MB/s, Home/End) are
     not paths;
   - paths under build/ are what a build writes and are not checked, nor are URLs.
   In a path, <Placeholder> and * stand for any part of a name, and {A,B} for each of A and B.
3. Host options. A span in README.md that begins with an option (`--frames N`) must name an option
   of the host's option table (OPTION_TABLE), and every option of that table must appear in
   README.md, which says what each does.

Spans with blanks (commands, messages) and spans that begin with a single '-' or a '.' (compiler
flags, file extensions) are not checked.

Run from anywhere: python3 Scripts/check_doc_names.py [--root <repository>]. Prints one line per
name not found (document:line: `name`: what is missing) and exits 1 when there is any, else prints a
summary and exits 0.
"""

import argparse
import fnmatch
import html
import os
import re
import sys

DOCUMENTS = ["docs/ARCHITECTURE.md", "docs/PERFORMANCE.md", "README.md"]

# Files whose words are the tree's names.
SOURCE_SUFFIXES = (".h", ".cpp", ".inl", ".c", ".py", ".glsl", ".cmake", ".txt", ".sh", ".json", ".terminfo")

# A word ending in one of these is a file name.
FILE_SUFFIXES = (".h", ".cpp", ".inl", ".py", ".sh", ".glsl", ".cmake", ".txt", ".md", ".png", ".ans",
                 ".terminfo", ".json", ".wav", ".ttf")

# Where the header rule puts Area/Name.h.
PLUGIN_HEADERS = "Source/Quorvin/Public"

# The host's option table, read for rule 3.
OPTION_TABLE = "Programs/QuorvinHost/HostOptions.cpp"
OPTIONS_DOCUMENT = "README.md"

# Names the documents mention that belong to other programs: (name, whose it is).
OUTSIDE_NAMES = [
    ("LP_NUM_THREADS", "the environment variable that sets the thread count of Mesa's llvmpipe rasterizer"),
    ("LESS", "the environment variable holding the options of the pager less"),
]

# Sources whose words are not the tree's names, from the top.
SKIPPED_SOURCES = ["Scripts/check_doc_names.py", "Tests/DocNames/CheckDocNamesTest.py"]

# Top-level folders that are not the tree: what builds and tools write.
SKIPPED_TOP = re.compile(r"^(build.*|out|__pycache__)$")

HEX_NUMBER = re.compile(r"^[0-9A-Fa-f]+$")
CODE_NAME = re.compile(r"^~?[A-Za-z_][A-Za-z0-9_]*(::~?[A-Za-z_][A-Za-z0-9_]*)*$")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
QUALIFIED = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)::(~?[A-Za-z_][A-Za-z0-9_]*)")
DECLARATION = re.compile(r"\b(?:class|struct|enum\s+class|enum|namespace|union)\s+(?:[A-Z][A-Z0-9_]*_API\s+)?"
                         r"([A-Za-z_][A-Za-z0-9_]*)\b(?!\s*;)")
INLINE_CODE = re.compile(r"`([^`]+)`")
BOLD = re.compile(r"\*\*([^*\n]+)\*\*")
FENCE = re.compile(r"^\s*(```|~~~)")
OPTION = re.compile(r"^--[A-Za-z0-9][A-Za-z0-9-]*")
TABLE_OPTION = re.compile(r'\{\s*TEXT\("(--[A-Za-z0-9-]+)"\)')


class Tree:
    """The tree's paths, folders and source words, read once."""

    def __init__(self, root):
        self.root = root
        self.paths = []
        self.folder_names = set()
        self.top = set()
        self.words = set()
        self.stems = set()
        self.qualified = set()
        self.declared_in = {}
        for entry in os.listdir(root):
            if not entry.startswith(".") and not SKIPPED_TOP.match(entry):
                self.top.add(entry)
        for top, folders, files in os.walk(root):
            relative = os.path.relpath(top, root).replace(os.sep, "/")
            relative = "" if relative == "." else relative
            folders[:] = sorted(f for f in folders
                                if not f.startswith(".") and not (relative == "" and SKIPPED_TOP.match(f)))
            for folder in folders:
                self.folder_names.add(folder)
                self.paths.append(join(relative, folder))
            for name in sorted(files):
                path = join(relative, name)
                self.paths.append(path)
                self.stems.add(os.path.splitext(name)[0])
                full = os.path.join(top, name)
                if name.endswith(SOURCE_SUFFIXES) and path not in SKIPPED_SOURCES:
                    self.read_source(full)

    def read_source(self, full):
        with open(full, encoding="utf-8", errors="replace") as stream:
            text = stream.read()
        words = set(WORD.findall(text))
        self.words |= words
        self.qualified.update(QUALIFIED.findall(text))
        for name in DECLARATION.findall(text):
            self.declared_in.setdefault(name, []).append(words)

    def has_code_name(self, name):
        parts = name.split("::")
        if len(parts) == 1:
            return name in self.words or name in self.stems
        owner, member = parts[-2], parts[-1]
        if (owner, member) in self.qualified:
            return True
        return any(member in words for words in self.declared_in.get(owner, []))

    def matches(self, pattern, anchored):
        """Whether a path of the tree is the pattern (anchored: from the top) or ends with it."""
        pattern = pattern.rstrip("/")
        depth = pattern.count("/") + 1
        for path in self.paths:
            parts = path.split("/")
            if anchored and len(parts) != depth:
                continue
            if len(parts) >= depth and fnmatch.fnmatchcase("/".join(parts[-depth:]), pattern):
                return True
        return False


def join(folder, name):
    return name if not folder else folder + "/" + name


def expand_braces(pattern):
    match = re.search(r"\{([^{}]*)\}", pattern)
    if not match:
        return [pattern]
    expanded = []
    for choice in match.group(1).split(","):
        expanded += expand_braces(pattern[:match.start()] + choice + pattern[match.end():])
    return expanded


def as_pattern(word):
    return re.sub(r"<[^<>/]*>", "*", word)


def blank_code_blocks(text):
    """The text with its fenced and indented code blocks blanked, lines kept in place."""
    lines = text.split("\n")
    fenced = False
    in_indented = False
    previous_blank = True
    for index, line in enumerate(lines):
        blank = line.strip() == ""
        if FENCE.match(line):
            fenced = not fenced
            lines[index] = ""
        elif fenced:
            lines[index] = ""
        elif line.startswith("    ") and not blank and (previous_blank or in_indented):
            # An indented block cannot interrupt a paragraph: a list item's continuation lines
            # indented as deep stay text.
            in_indented = True
            lines[index] = ""
        elif not blank:
            in_indented = False
        previous_blank = blank
    return "\n".join(lines)


def references(text):
    """(offset, kind, word): kind "code" for a span or bold, "text" for a word of the running text."""
    found = []
    for expression in (INLINE_CODE, BOLD):
        for match in expression.finditer(text):
            found.append((match.start(), "code", " ".join(html.unescape(match.group(1)).split())))
    running = INLINE_CODE.sub(lambda m: " " * len(m.group(0)), text)
    for match in re.finditer(r"\S+", running):
        word = html.unescape(match.group(0)).strip("()[]\"'.,;:!?")
        word = re.sub(r"^\*\*|\*\*$", "", word).strip("()[]\"'.,;:!?")
        if word:
            found.append((match.start(), "text", word))
    return sorted(found)


def is_path_word(tree, word):
    if "://" in word or not re.match(r"^[\w.*<>{},/+-]+$", word):
        return False
    if "/" in word:
        first = word.split("/")[0]
        return first in tree.top or first == "build" or first in tree.folder_names or \
            first.startswith("<") or word.endswith(FILE_SUFFIXES)
    return word.endswith(FILE_SUFFIXES) and not word.startswith(".")


def check_path(tree, word):
    """None when the path is in the tree, else what is missing."""
    first = word.split("/")[0]
    if first == "build" or first.startswith("build-"):
        return None
    for choice in expand_braces(word):
        pattern = as_pattern(choice)
        if first in tree.top:
            if not tree.matches(pattern, anchored=True):
                return "no such path in the tree"
        elif "/" in choice and choice.endswith(".h"):
            if not tree.matches(PLUGIN_HEADERS + "/" + pattern, anchored=True):
                return "no %s/%s (a header written Area/Name.h is the runtime module's)" % (PLUGIN_HEADERS, choice)
        elif not tree.matches(pattern, anchored=False):
            return "no path in the tree ends so"
    return None


def code_name_of(span):
    """The name a span names (NAME of NAME=value, without a trailing "()")."""
    name = span.split("=", 1)[0]
    return name[:-2] if name.endswith("()") else name


def is_code_name(span):
    name = code_name_of(span)
    return bool(CODE_NAME.match(name)) and bool(re.search(r"[A-Z]", name)) and not HEX_NUMBER.match(name)


def check_code_name(tree, span):
    """None when the span's name is in the tree, else what is missing."""
    name = code_name_of(span)
    if name in dict(OUTSIDE_NAMES) or tree.has_code_name(name):
        return None
    return "not a name in the sources"


def host_options(tree):
    path = os.path.join(tree.root, OPTION_TABLE)
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as stream:
        return TABLE_OPTION.findall(stream.read())


def check_document(tree, document, options, faults):
    with open(os.path.join(tree.root, document), encoding="utf-8") as stream:
        original = stream.read()
    text = blank_code_blocks(original)

    def line_at(offset):
        return text.count("\n", 0, offset) + 1

    checked = 0
    for offset, kind, word in references(text):
        fault = None
        if kind == "code" and word.startswith("--"):
            option = OPTION.match(word)
            if document != OPTIONS_DOCUMENT or options is None or not option:
                continue
            if option.group(0) not in options:
                fault = "not an option of %s" % OPTION_TABLE
        elif kind == "code" and (" " in word or word.startswith(("-", "."))):
            continue
        elif is_path_word(tree, word):
            fault = check_path(tree, word)
        elif kind == "code" and is_code_name(word):
            fault = check_code_name(tree, word)
        else:
            continue
        checked += 1
        if fault:
            faults.append("%s:%d: `%s`: %s" % (document, line_at(offset), word, fault))
    if document == OPTIONS_DOCUMENT and options is not None:
        for option in options:
            if not re.search(r"`%s(?=[\s`])" % re.escape(option), original):
                faults.append("%s: `%s`: an option of %s the document does not describe" % (document, option, OPTION_TABLE))
    return checked


def check(root):
    """(faults, the number of names read)."""
    tree = Tree(root)
    options = host_options(tree)
    faults = []
    checked = 0
    for document in DOCUMENTS:
        if not os.path.exists(os.path.join(root, document)):
            faults.append("%s: the document is missing" % document)
            continue
        checked += check_document(tree, document, options, faults)
    return faults, checked


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the repository's top folder")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    faults, checked = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print("%d name(s) the documents mention are not in the tree." % len(faults))
        return 1
    print("All %d names that %s mention are in the tree." % (checked, ", ".join(DOCUMENTS)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
