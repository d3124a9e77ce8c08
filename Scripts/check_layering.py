#!/usr/bin/env python3
"""Checks that the sources include one another in the order the tree is layered.

Includes are followed as the compiler follows them, and every file reached is read:

- A quoted include is looked for in the including file's folder first, then in the include
  folders in order; an angled include in the include folders only; an include_next in the include
  folders after the one its file was found in. A path that starts with "/" (or "//") is taken as
  it stands.
- The include folders of a file of the runtime module are Source/Quorvin/Public and
  Source/Quorvin/Private, then every engine-layer module's Public folder; those of a file of an
  engine-layer module are its module's Public and Private folders, then every engine-layer
  module's Public folder.
- Paths are taken as the file system takes them: symbolic links are followed, and ".." climbs
  from where a link leads. A file is where its real path ends.
- A file reached outside the runtime module's Public and Private folders (elsewhere in the module,
  or outside it) belongs to no tier: it is read, with the include folders of the file that reached
  it, and what it includes counts as included by that file.
- An include that no folder above holds (the system's and the libraries' headers) is not read. A
  "Name.generated.h" that no folder holds is the header tool's output, written into the build,
  only when the file that includes it is Name.h, and fails in any other file; one that a folder
  holds is read like any other.

Build files are not read: compile definitions, forced includes and include folders that the build
adds beyond the ones above (the header tool's output folder, the system's) are not seen, so what
they change is not checked.

Three rules, each a failure when broken:

0. Every include of a file read (the files of Source/Platform and Source/Quorvin, and every file
   they reach) names its header literally, in quotes or angle brackets on one line, so that the
   rules below see every include. An include through a macro, or one that a backslash or a
   comment continues over lines, fails; only the font library's header macros
   (ALLOWED_MACRO_INCLUDES below) may be included by name, and no file defines or undefines them.
   A file of the runtime module that is included has a suffix the check reads (SOURCE_SUFFIXES),
   so that its own includes are checked too.
1. The engine layer (Source/Platform) never reaches the runtime module (Source/Quorvin) or the
   editor module (Source/QuorvinEditor), and the runtime module never reaches the editor module,
   neither directly nor through a file outside them. An include that no folder holds but that
   names a file of a module it may not reach fails too: only the build could make it compile.
2. Inside the runtime module (Source/Quorvin, its Public and Private halves alike) a file includes
   headers of its own tier or of a lower one only. A file's folder is the first folder under
   Public/ or Private/ (files directly there, such as QuorvinEnums.h, are the module's own, at the
   bottom); a file listed in PLACED_FILES below takes the tier of the folder named there. Folders
   of one tier may include one another. An included header counts where its real path ends: one
   reached through ".", "..", or a symbolic link belongs to the folder it lands in. An include
   that reaches up is allowed only when it is listed in EXCEPTIONS below with its reason; an
   exception that no longer matches an include fails too, so the list only shrinks. A folder
   missing from TIERS fails: a new folder takes its place in the order when it is made.

Run from anywhere: python3 Scripts/check_layering.py [--root <repository>]. Prints one line per
fault (file:line: what) and exits 1 when there is any, else prints a summary and exits 0.
"""

import argparse
import bisect
import collections
import os
import re
import sys

# The runtime module's folders, lowest tier first. Each tier names what it holds and why it sits
# where it does; a folder may include its own tier and the tiers before it.
TIERS = [
    ("foundation", ["", "ID", "Structs", "Debug", "Utils", "Colors", "String", "LayerKey", "QuadTree", "FloatLerper", "TickCounter"],
     "identifiers, plain structs, logging, colours, strings, layer keys, quad trees, lerpers, tick counters and the module's "
     "own files: used everywhere, they use nothing of the plugin above them"),
    ("fonts and themes", ["Tileset", "Glyph", "Themes"],
     "tile sets, glyphs and code pages, themes (a theme names its glyph overrides and tile set)"),
    ("cells", ["CellBuffer", "Filters"],
     "the layered cell buffer, its draw payloads, the font atlas and pixel buffers, and the filters whose payloads "
     "travel with every draw and transform its cells as the buffer stores them"),
    ("effects", ["Effects"], "the screen effects, whose options the render passes read"),
    ("rendering", ["Rendering"], "the renderer, its render chains, data textures and materials, drawn from the cells"),
    ("screens and widgets", ["ScreenObjects", "Gadgets", "UserWidgets"],
     "screen objects (elements, applets, the shell, the emulator), the root screen and its worker, gadgets, and the "
     "terminal widget that hosts the root screen and whose focus stack and registries the objects use"),
    ("world", ["Actors", "Controllers", "Pawns"],
     "the terminal actor with its screen materials, the player controller and the spectator pawn: they host widgets"),
]

# Files that stand in one folder but belong to another folder's tier: (file under Public/ or
# Private/, the folder whose tier it takes, reason). Including one counts as including that tier.
PLACED_FILES = [
    ("Structs/QuorvinShellCommand.h", "ScreenObjects",
     "the shell command record is declared among the plain structs, but it refers to the shell that owns it and its "
     "operations are the shell's (they print through it)"),
]

# Includes that reach up a tier on purpose: (including file under Source/Quorvin, included header
# as written, reason).
EXCEPTIONS = [
    ("Private/Utils/QuorvinConsole.cpp", "ScreenObjects/QuorvinScreenObject.h",
     "the console hub delivers each line to the screen objects hooked under a root, on the game thread"),
    ("Private/CellBuffer/QuorvinCellBuffer.cpp", "ScreenObjects/QVScreenWorker.h",
     "the cell buffer reads its owning worker's root identifier, theme, stop request and iteration"),
    ("Private/Filters/QuorvinFilter.cpp", "ScreenObjects/QuorvinScreenObject.h",
     "a filter reaches its widget and theme through the screen object whose stack it is on"),
    ("Private/Rendering/QuorvinRenderer.cpp", "ScreenObjects/QVScreenWorker.h",
     "the renderer is the root screen's part: it waits for and takes each frame result from the screen's worker"),
    ("Private/Rendering/QuorvinRenderer.cpp", "ScreenObjects/QuorvinScreen.h",
     "the renderer reads its root screen's worker, theme, screen effects and reverse-video mode (a finished image "
     "goes back through the renderer's delegate, not through this include)"),
    ("Private/UserWidgets/QuorvinWidgetInput.cpp", "Actors/QuorvinActor.h",
     "ending the use of a terminal shown on an actor ends the actor's use (EndUseTerminal)"),
]

# Macros that name a header of the font library: its headers are included through them (its
# ft2build.h defines them), and what they name lies outside the plugin.
ALLOWED_MACRO_INCLUDES = ("FT_FREETYPE_H", "FT_TRUETYPE_TABLES_H")

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inl", ".c")
# A directive that pulls in a file ("%:" is the other spelling of "#"), its verb and what follows it.
INCLUDE_DIRECTIVE = re.compile(
    r"^[ \t\f\v\r]*(?:#|%:)[ \t\f\v\r]*(include_next|include|import)\b[ \t\f\v\r]*(.*?)[ \t\f\v\r]*$", re.MULTILINE)
# A directive that defines or undefines a macro, and the macro's name.
MACRO_DIRECTIVE = re.compile(r"^[ \t\f\v\r]*(?:#|%:)[ \t\f\v\r]*(define|undef)[ \t\f\v\r]+(\w+)", re.MULTILINE)
# A header named in quotes or in angle brackets.
LITERAL_HEADER = re.compile(r'"([^"]+)"|<([^>]+)>')
# A backslash that ends a line joins the next line to it (blanks may stand between the two).
LINE_SPLICE = re.compile(r"\\[ \t\f\v]*\r?\n")
# What can hold a comment opener, a quote or a line that is not one: an include's header name in
# angle brackets (where "//" and "/*" open no comment), comments themselves, raw, string and
# character literals, and numbers (whose digit separators are quotes). A raw string's delimiter is
# up to 16 characters of any kind but space, parentheses, backslash and controls: a quote too.
LEXEME = re.compile(r"""
    (?:\#|%:)[ \t\f\v\r]*(?:include_next|include|import)\b[ \t\f\v\r]*<[^>\n]*>
  | (?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))
  | (?P<raw>(?<!\w)(?:u8|u|U|L)?R"(?P<delimiter>[^ ()\\\x00-\x1f\x7f]{0,16})\(.*?\)(?P=delimiter)")
  | (?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"?
  | (?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'?
  | (?<![\w.])\.?\d(?:[eEpP][+-]|'\w|[\w.])*
""", re.VERBOSE | re.DOTALL)
PLUGIN_MODULES = ("Quorvin", "QuorvinEditor")
# The header tool writes Name.generated.h, for the header Name.h, into the build.
GENERATED_SUFFIX = ".generated.h"


def source_files(top):
    for folder, subfolders, files in os.walk(top):
        subfolders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def blank_comments(text):
    """Text with each comment's characters but its line feeds turned into spaces, so that what
    remains of a line is what the compiler reads there and every offset stays where it was. Raw
    string literals are blanked too: a line inside one is no directive."""
    def blank(match):
        if match.group("comment") or match.group("raw"):
            return re.sub(r"[^\n]", " ", match.group(0))
        return match.group(0)
    return LEXEME.sub(blank, text)


# Each file's scan, kept for the length of one check: every rule reads the same includes.
SCANNED = {}


def scan_includes(path):
    """Reads the include directives of a file as the compiler does: backslash-continued lines
    joined and comments blanked out. Returns (includes, unreadable): (line number, included path,
    whether it is angled, whether it is an include_next) of each include named literally on one
    line, and (line number, what is wrong) of each include that cannot be read that way."""
    if path in SCANNED:
        return SCANNED[path]
    # A byte order mark that starts the file is no character of its first line to the compiler.
    with open(path, encoding="utf-8-sig", errors="replace") as stream:
        raw = stream.read()
    # Offsets in the joined text where a line was joined to the one before it.
    splices = []
    pieces = []
    joined_length = last = 0
    for match in LINE_SPLICE.finditer(raw):
        pieces.append(raw[last:match.start()])
        joined_length += match.start() - last
        splices.append(joined_length)
        last = match.end()
    pieces.append(raw[last:])
    text = blank_comments("".join(pieces))

    def line_at(offset):
        return 1 + text.count("\n", 0, offset) + bisect.bisect_right(splices, offset)

    includes, unreadable = [], []
    for directive in INCLUDE_DIRECTIVE.finditer(text):
        operand = directive.group(2)
        start = directive.start() + len(directive.group(0)) - len(directive.group(0).lstrip())
        literal = LITERAL_HEADER.match(operand)
        end = directive.start(2) + (literal.end() if literal else len(operand))
        number = line_at(start)
        if not operand:
            unreadable.append((number, "include names no header on its line: write it on one line"))
        elif line_at(end - 1) != number:
            unreadable.append((number, "include continued over lines: write it on one line"))
        elif literal:
            angled = literal.group(2) is not None
            includes.append((number, literal.group(2) if angled else literal.group(1), angled,
                             directive.group(1) == "include_next"))
        elif operand not in ALLOWED_MACRO_INCLUDES:
            unreadable.append((number, "include of %s, not of a header named in quotes or angle brackets: name the "
                                       "header (of macros only the font library's %s may be included)" % (
                                           operand, ", ".join(ALLOWED_MACRO_INCLUDES))))
    # The allowed macros name the font library's headers only as long as no file here makes them
    # name another.
    for directive in MACRO_DIRECTIVE.finditer(text):
        if directive.group(2) in ALLOWED_MACRO_INCLUDES:
            verb = "defines" if directive.group(1) == "define" else "undefines"
            unreadable.append((line_at(directive.start(1)), "%s %s, the font library's header macro: it may be "
                                                            "included only as the library defines it" % (
                                                                verb, directive.group(2))))
    unreadable.sort()
    SCANNED[path] = includes, unreadable
    return SCANNED[path]


def module_header(root, module, included):
    """The file of `module` that `included` names through the module's Public or Private folder."""
    for half in ("Public", "Private"):
        candidate = os.path.join(root, "Source", module, half, included)
        if os.path.isfile(candidate):
            return candidate
    return None


def folder_of(path_under_half):
    """The folder whose tier a path under Public/ or Private/ belongs to: its first folder ("" for
    the module's own files), or the one PLACED_FILES gives it."""
    path = path_under_half.replace(os.sep, "/")
    for placed, folder, _ in PLACED_FILES:
        if path == placed:
            return folder
    parts = path.split("/")
    return parts[0] if len(parts) > 1 else ""


def tier_index():
    index = {}
    for number, (_, folders, _) in enumerate(TIERS):
        for folder in folders:
            index[folder] = number
    return index


def describe(folder, tier):
    return "%s (%s)" % (folder or "the module's own files", TIERS[tier][0])


def relative(root, path):
    return os.path.relpath(path, root).replace(os.sep, "/")


class Reached:
    """A file the compiler opens: the path it opens it by, its real path, the real folder its quoted
    includes are looked for in first (that of the path it was opened by, which a link to the file
    does not change), and the index of the include folder it was found in (None when it was not
    found through one)."""
    __slots__ = ("opened", "path", "folder", "found_in")

    def __init__(self, opened, found_in):
        self.opened, self.found_in = opened, found_in
        self.path = os.path.realpath(opened)
        self.folder = os.path.realpath(os.path.dirname(opened))

    def key(self):
        return self.path, self.folder, self.found_in


class IncludeGraph:
    """The includes of one tree, resolved as the compiler resolves them (see the top of this file)."""

    def __init__(self, root):
        self.root = root
        source = os.path.join(root, "Source")
        platform = os.path.join(source, "Platform")
        names = os.listdir(platform) if os.path.isdir(platform) else []
        self.platform_modules = sorted(name for name in names if os.path.isdir(os.path.join(platform, name)))
        publics = tuple(os.path.join(platform, name, "Public") for name in self.platform_modules)
        self.folders = {None: self.unique((os.path.join(source, "Quorvin", "Public"),
                                           os.path.join(source, "Quorvin", "Private")) + publics)}
        for name in self.platform_modules:
            self.folders[name] = self.unique((os.path.join(platform, name, "Public"),
                                              os.path.join(platform, name, "Private")) + publics)
        self.modules = [(name, os.path.realpath(os.path.join(source, name)) + os.sep)
                        for name in ("Platform",) + PLUGIN_MODULES]
        self.halves = [os.path.realpath(os.path.join(source, "Quorvin", half)) + os.sep
                       for half in ("Public", "Private")]
        self.found = {}

    @staticmethod
    def unique(folders):
        # The compiler searches a folder given twice only where it is first given.
        return tuple(folder for index, folder in enumerate(folders) if folder not in folders[:index])

    def context_of(self, path):
        """Which include folders a file of Source/Quorvin or of an engine-layer module is compiled with:
        None for the runtime module's, else the engine-layer module's name."""
        parts = os.path.relpath(path, os.path.join(self.root, "Source")).split(os.sep)
        return parts[1] if parts[0] == "Platform" else None

    def start(self, path):
        """The file that the compiler compiles as `path`."""
        return Reached(path, None)

    def resolve(self, reached, included, angled, following, context):
        """The file an include of `reached` opens, or None when no folder here holds it. Each candidate
        path is handed to the file system as written, so that links and ".." are taken as it takes
        them; include_next searches the include folders after the one its file was found in."""
        if following:
            first = 0 if reached.found_in is None else reached.found_in + 1
            key = (None, first, included, context)
        else:
            first = 0
            key = (None if angled else reached.folder, 0, included, context)
        if key in self.found:
            return self.found[key]
        folders = self.folders[context]
        if os.path.isabs(included):
            candidates = [(included, None)]
        else:
            candidates = [] if angled or following else [(os.path.join(reached.folder, included), None)]
            candidates += [(os.path.join(folders[index], included), index) for index in range(first, len(folders))]
        result = None
        for candidate, index in candidates:
            if os.path.isfile(candidate):
                result = Reached(candidate, index)
                break
        self.found[key] = result
        return result

    def module_of(self, path):
        """The module of Source whose folder holds the real path `path`, or None."""
        for name, folder in self.modules:
            if path.startswith(folder):
                return name
        return None

    def tier_folder_of(self, path):
        """The folder of the runtime module whose tier the real path `path` takes, or None when it lies
        outside the module's Public and Private folders."""
        for half in self.halves:
            if path.startswith(half):
                return folder_of(path[len(half):])
        return None


class Checker:
    """One run of the three rules over a tree."""

    def __init__(self, root):
        self.root = root
        # Real paths are named from the root's real path.
        self.real_root = os.path.realpath(root)
        self.graph = IncludeGraph(root)
        self.tiers = tier_index()
        self.allowed = {(source, included) for source, included, _ in EXCEPTIONS}
        self.unused = set(self.allowed)
        self.unplaced = set()
        self.count = 0
        self.layering_faults = []
        # Files read beyond those of Source/Platform and Source/Quorvin, in the order first reached.
        self.reached_elsewhere = {}

    def sources(self, source):
        """The files of Source/<source>: the runtime module's Public folder first, then its Private."""
        top = os.path.join(self.root, "Source", source)
        if source != "Quorvin":
            return list(source_files(top))
        halves = [os.path.join(top, half) for half in ("Public", "Private")]
        files = [path for half in halves for path in source_files(half)]
        return files + [path for path in source_files(top)
                        if not any(path.startswith(half + os.sep) for half in halves)]

    def run(self):
        roots = [(source, path) for source in ("Platform", "Quorvin") for path in self.sources(source)]
        self.walked_paths = {path for _, path in roots}
        self.walked = {os.path.realpath(path) for path in self.walked_paths}
        for source, path in roots:
            self.check_root(source, path)
        faults = []
        for path in [path for _, path in roots] + list(self.reached_elsewhere):
            for number, problem in scan_includes(path)[1]:
                named = relative(self.root if path in self.walked_paths else self.real_root, path)
                faults.append("%s:%d: %s" % (named, number, problem))
        faults += self.layering_faults
        for folder in sorted(self.unplaced):
            faults.append("Source/Quorvin: folder %s has no tier: add it to TIERS in Scripts/check_layering.py"
                          % folder)
        for placed, _, _ in PLACED_FILES:
            if not module_header(self.root, "Quorvin", placed):
                faults.append("Scripts/check_layering.py: the placed file %s is not in Source/Quorvin: remove it from "
                              "PLACED_FILES" % placed)
        for source, included in sorted(self.unused):
            faults.append("Scripts/check_layering.py: the exception for Source/Quorvin/%s including %s matches no "
                          "include: remove it" % (source, included))
        return faults

    def check_root(self, source, path):
        """Follows the includes of the file `path` of Source/<source> as far as they count as its own:
        through every file that is neither checked on its own nor of a module it may not reach."""
        graph = self.graph
        context = graph.context_of(path)
        forbidden = PLUGIN_MODULES if source == "Platform" else ("QuorvinEditor",)
        start = graph.start(path)
        tier = None
        if source == "Quorvin":
            folder = graph.tier_folder_of(start.path)
            if folder is not None and folder not in self.tiers:
                self.unplaced.add(folder)
            elif folder is not None:
                tier = folder
        own = relative(os.path.join(self.root, "Source", "Quorvin"), path)
        named = relative(self.root, path)
        seen = {start.key()}
        # (the file reached, the include of `path` that led to it)
        pending = collections.deque([(start, None)])
        while pending:
            reached, first = pending.popleft()
            is_start = reached is start
            if not is_start and reached.path not in self.walked:
                self.reached_elsewhere.setdefault(reached.path, None)
            # An include of a file checked on its own is checked there; one of a file that is not is
            # this file's.
            own_include = is_start or reached.path not in self.walked
            holder = None if is_start else relative(self.real_root, reached.path)
            for number, included, angled, following in scan_includes(reached.path)[0]:
                line, written = first or (number, included)
                # How a fault names the include: as `path` writes it, and the include that counts
                # where another file holds it.
                shown = written if is_start else "%s, which includes %s (at %s:%d)" % (
                    written, included, holder, number)
                # An include_next in the file compiled is an include.
                found = graph.resolve(reached, included, angled, following and not is_start, context)
                if found is None:
                    if own_include:
                        self.check_unfound(source, named, line, shown, reached.opened, included, forbidden)
                    continue
                module = graph.module_of(found.path)
                if module in forbidden:
                    if own_include:
                        self.layering_faults.append("%s:%d: Source/%s includes %s of Source/%s" % (
                            named, line, source, shown, module))
                    continue
                if source == "Quorvin":
                    found_folder = graph.tier_folder_of(found.path)
                    if found_folder is not None:
                        if tier is not None:
                            # Only the file's own include can be an exception.
                            self.check_tier(named, line, shown, tier, found.path, found_folder,
                                            (own, included) if is_start else None)
                        continue
                    # Outside the tiers: read for the includes of a file of a tier; one checked on its
                    # own is read there for the other rules.
                    follow = tier is not None or found.path not in self.walked
                else:
                    follow = found.path not in self.walked
                if follow and found.key() not in seen:
                    seen.add(found.key())
                    pending.append((found, (line, written)))

    def check_unfound(self, source, named, line, shown, opened, included, forbidden):
        """An include that no folder here holds: the header tool's output, a header of the system or a
        library, or one that only the build could find."""
        if included.endswith(GENERATED_SUFFIX):
            own = os.path.splitext(os.path.basename(opened))[0] + GENERATED_SUFFIX
            if included != own:
                self.layering_faults.append("%s:%d: includes %s: no folder here holds it, and the header tool writes "
                                            "only %s for the file that includes it" % (named, line, shown, own))
            return
        for module in forbidden:
            if module_header(self.root, module, included) or re.search(r"(^|/)%s/(Public|Private)/" % module, included):
                self.layering_faults.append("%s:%d: Source/%s includes %s of Source/%s" % (
                    named, line, source, shown, module))

    def check_tier(self, named, line, shown, tier, found_path, found_folder, exception):
        """Rule 2 for an include that reaches `found_path`, a file of the runtime module's tiers."""
        self.count += 1
        if not found_path.endswith(SOURCE_SUFFIXES):
            self.layering_faults.append("%s:%d: includes %s, a file whose includes are not checked: give it one of "
                                        "the suffixes %s" % (named, line, shown, ", ".join(SOURCE_SUFFIXES)))
        if found_folder not in self.tiers:
            self.unplaced.add(found_folder)
            return
        if self.tiers[found_folder] <= self.tiers[tier]:
            return
        if exception in self.allowed:
            self.unused.discard(exception)
            return
        self.layering_faults.append("%s:%d: %s includes %s of %s, a higher tier" % (
            named, line, describe(tier, self.tiers[tier]), shown, describe(found_folder, self.tiers[found_folder])))


def check(root):
    """The faults found under the repository root, and how many module includes were checked."""
    SCANNED.clear()
    checker = Checker(root)
    faults = checker.run()
    return faults, checker.count


NOT_READ = ("build files are not read: compile definitions, forced includes and include folders the build adds "
            "are not seen")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     epilog="Includes are followed as the compiler follows them; %s (see the top of "
                                            "the script)." % NOT_READ)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the repository to check (default: this script's)")
    arguments = parser.parse_args(argv)
    root = os.path.abspath(arguments.root)
    if not os.path.isdir(os.path.join(root, "Source", "Quorvin")):
        print("check_layering: %s holds no Source/Quorvin" % root, file=sys.stderr)
        return 2
    faults, count = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print("check_layering: %d fault(s); the order and its exceptions are in Scripts/check_layering.py (%s)" % (
            len(faults), NOT_READ))
        return 1
    print("check_layering: %d includes inside Source/Quorvin keep to %d tiers (%d exceptions); Source/Platform "
          "includes neither plugin module (%s)" % (count, len(TIERS), len(EXCEPTIONS), NOT_READ))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
