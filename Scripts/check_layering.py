#!/usr/bin/env python3
"""Checks that the sources include one another in the order the tree is layered.

Three rules, each a failure when broken:

0. Every include in Source/Platform and Source/Quorvin names its header literally, in quotes or
   angle brackets on one line, so that the rules below see every include. An include through a
   macro, or one that a backslash or a comment continues over lines, fails; only the font
   library's header macros (ALLOWED_MACRO_INCLUDES below) may be included by name, and no file
   here defines or undefines them. A file of the runtime module that is included has a suffix the
   check reads (SOURCE_SUFFIXES), so that its own includes are checked too.
1. The engine layer (Source/Platform) never includes the runtime module (Source/Quorvin) or the
   editor module (Source/QuorvinEditor), and the runtime module never includes the editor module.
2. Inside the runtime module (Source/Quorvin, its Public and Private halves alike) a file includes
   headers of its own tier or of a lower one only. A file's folder is the first folder under
   Public/ or Private/ (files directly there, such as QuorvinEnums.h, are the module's own, at the
   bottom); a file listed in PLACED_FILES below takes the tier of the folder named there. Folders
   of one tier may include one another. An included header counts where its path ends: one
   reached through "." or ".." belongs to the folder it lands in. An include that reaches up is
   allowed only when it is listed in EXCEPTIONS below with its reason; an exception that no longer
   matches an include fails too, so the list only shrinks. A folder missing from TIERS fails: a
   new folder takes its place in the order when it is made.

Run from anywhere: python3 Scripts/check_layering.py [--root <repository>]. Prints one line per
fault (file:line: what) and exits 1 when there is any, else prints a summary and exits 0.
"""

import argparse
import bisect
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
# A directive that pulls in a file ("%:" is the other spelling of "#"), and what follows it.
INCLUDE_DIRECTIVE = re.compile(
    r"^[ \t\f\v\r]*(?:#|%:)[ \t\f\v\r]*(?:include_next|include|import)\b[ \t\f\v\r]*(.*?)[ \t\f\v\r]*$", re.MULTILINE)
# A directive that defines or undefines a macro, and the macro's name.
MACRO_DIRECTIVE = re.compile(r"^[ \t\f\v\r]*(?:#|%:)[ \t\f\v\r]*(define|undef)[ \t\f\v\r]+(\w+)", re.MULTILINE)
# Quoted and angled includes alike: the module's folders are on the include path for both.
LITERAL_HEADER = re.compile(r'"([^"]+)"|<([^>]+)>')
# A backslash that ends a line joins the next line to it (blanks may stand between the two).
LINE_SPLICE = re.compile(r"\\[ \t\f\v]*\r?\n")
# What can hold a comment opener, a quote or a line that is not one: comments themselves, raw,
# string and character literals, and numbers (whose digit separators are quotes).
LEXEME = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))
  | (?P<raw>(?<!\w)(?:u8|u|U|L)?R"(?P<delimiter>[^()\\\s"]{0,16})\(.*?\)(?P=delimiter)")
  | (?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"?
  | (?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*'?
  | (?<![\w.])\.?\d(?:[eEpP][+-]|'\w|[\w.])*
""", re.VERBOSE | re.DOTALL)
PLUGIN_MODULES = ("Quorvin", "QuorvinEditor")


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


# Each source's scan, kept for the length of one check: every rule reads the same includes.
SCANNED = {}


def scan_includes(path):
    """Reads the include directives of a source as the compiler does: backslash-continued lines
    joined and comments blanked out. Returns (includes, unreadable): (line number, included path)
    of each include named literally on one line, generated headers left out, and (line number,
    what is wrong) of each include that cannot be read that way."""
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
        operand = directive.group(1)
        start = directive.start() + len(directive.group(0)) - len(directive.group(0).lstrip())
        literal = LITERAL_HEADER.match(operand)
        end = directive.start(1) + (literal.end() if literal else len(operand))
        number = line_at(start)
        if not operand:
            unreadable.append((number, "include names no header on its line: write it on one line"))
        elif line_at(end - 1) != number:
            unreadable.append((number, "include continued over lines: write it on one line"))
        elif literal:
            included = literal.group(1) or literal.group(2)
            if not included.endswith(".generated.h"):
                includes.append((number, included))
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


def includes_of(path):
    """(line number, included path) of each include named literally, generated headers left out."""
    return scan_includes(path)[0]


def module_header(root, module, included):
    """The file of `module` that `included` names through the module's Public or Private folder."""
    for half in ("Public", "Private"):
        candidate = os.path.join(root, "Source", module, half, included)
        if os.path.isfile(candidate):
            return candidate
    return None


def platform_headers(root):
    """Every path the engine layer's modules can include by, as written after their folders."""
    known = set()
    platform = os.path.join(root, "Source", "Platform")
    for module in sorted(os.listdir(platform)) if os.path.isdir(platform) else []:
        for half in ("Public", "Private", "Classes"):
            top = os.path.join(platform, module, half)
            for path in source_files(top):
                known.add(os.path.relpath(path, top).replace(os.sep, "/"))
    return known


def check_includes_readable(root, faults):
    """Rule 0: every include of the engine layer and the runtime module can be read literally."""
    for source in ("Platform", "Quorvin"):
        for path in source_files(os.path.join(root, "Source", source)):
            for number, problem in scan_includes(path)[1]:
                faults.append("%s:%d: %s" % (relative(root, path), number, problem))


def check_plugin_not_included(root, faults):
    """Rule 1: the engine layer never reaches the plugin's modules, the runtime never the editor."""
    own_platform = platform_headers(root)
    for source, forbidden in (("Platform", PLUGIN_MODULES), ("Quorvin", ("QuorvinEditor",))):
        folders = [os.path.realpath(os.path.join(root, "Source", module)) + os.sep for module in forbidden]
        for path in source_files(os.path.join(root, "Source", source)):
            for number, included in includes_of(path):
                beside = os.path.join(os.path.dirname(path), included)
                if os.path.isfile(beside):
                    reached = [m for m, f in zip(forbidden, folders) if os.path.realpath(beside).startswith(f)]
                elif source == "Platform" and included in own_platform:
                    reached = []
                else:
                    reached = [m for m in forbidden if module_header(root, m, included)
                               or re.search(r"(^|/)%s/(Public|Private)/" % m, included)]
                for module in reached:
                    faults.append("%s:%d: Source/%s includes %s of Source/%s" % (
                        relative(root, path), number, source, included, module))


def folder_of(path_under_half):
    """The folder whose tier a path under Public/ or Private/ belongs to: its first folder ("" for
    the module's own files), or the one PLACED_FILES gives it."""
    path = path_under_half.replace(os.sep, "/")
    for placed, folder, _ in PLACED_FILES:
        if path == placed:
            return folder
    parts = path.split("/")
    return parts[0] if len(parts) > 1 else ""


def module_file_of(root, path, included):
    """The module's file that `path` includes as `included`, as (its path, its path under Public/ or
    Private/), or None when the file is not the module's. A file beside the including one (a
    folder's own private header, or one reached by a path that climbs with "..") is found first, as
    the compiler does for a quoted include; else the one under the module's Public or Private
    folder. Either is taken where its path ends: "CellBuffer/../ScreenObjects/X.h" is a file of
    ScreenObjects."""
    found = os.path.normpath(os.path.join(os.path.dirname(path), included))
    if not os.path.isfile(found):
        found = module_header(root, "Quorvin", included)
        if found is None:
            return None
        found = os.path.normpath(found)
    for half in ("Public", "Private"):
        top = os.path.join(root, "Source", "Quorvin", half) + os.sep
        if found.startswith(top):
            return found, os.path.relpath(found, top)
    return None


def tier_index():
    index = {}
    for number, (_, folders, _) in enumerate(TIERS):
        for folder in folders:
            index[folder] = number
    return index


def describe(folder, tier):
    return "%s (%s)" % (folder or "the module's own files", TIERS[tier][0])


def check_tiers(root, faults):
    """Rule 2: inside Source/Quorvin no include reaches a higher tier but the listed exceptions."""
    tiers = tier_index()
    module = os.path.join(root, "Source", "Quorvin")
    allowed = {(source, included) for source, included, _ in EXCEPTIONS}
    unused = set(allowed)
    unplaced = set()
    count = 0
    for half in ("Public", "Private"):
        top = os.path.join(module, half)
        for path in source_files(top):
            own = os.path.relpath(path, module).replace(os.sep, "/")
            folder = folder_of(os.path.relpath(path, top))
            if folder not in tiers:
                unplaced.add(folder)
                continue
            for number, included in includes_of(path):
                target = module_file_of(root, path, included)
                if target is None:
                    # Not the module's.
                    continue
                count += 1
                if not target[0].endswith(SOURCE_SUFFIXES):
                    faults.append("%s:%d: includes %s, a file whose includes are not checked: give it one of the "
                                  "suffixes %s" % (relative(root, path), number, included, ", ".join(SOURCE_SUFFIXES)))
                target_folder = folder_of(target[1])
                if target_folder not in tiers:
                    unplaced.add(target_folder)
                    continue
                if tiers[target_folder] <= tiers[folder]:
                    continue
                if (own, included) in allowed:
                    unused.discard((own, included))
                    continue
                faults.append("%s:%d: %s includes %s of %s, a higher tier" % (
                    relative(root, path), number, describe(folder, tiers[folder]), included,
                    describe(target_folder, tiers[target_folder])))
    for folder in sorted(unplaced):
        faults.append("Source/Quorvin: folder %s has no tier: add it to TIERS in Scripts/check_layering.py" % folder)
    for placed, _, _ in PLACED_FILES:
        if not module_header(root, "Quorvin", placed):
            faults.append("Scripts/check_layering.py: the placed file %s is not in Source/Quorvin: remove it from "
                          "PLACED_FILES" % placed)
    for source, included in sorted(unused):
        faults.append("Scripts/check_layering.py: the exception for Source/Quorvin/%s including %s matches no include: "
                      "remove it" % (source, included))
    return count


def relative(root, path):
    return os.path.relpath(path, root).replace(os.sep, "/")


def check(root):
    """The faults found under the repository root, and how many module includes were checked."""
    SCANNED.clear()
    faults = []
    check_includes_readable(root, faults)
    check_plugin_not_included(root, faults)
    count = check_tiers(root, faults)
    return faults, count


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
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
        print("check_layering: %d fault(s); the order and its exceptions are in Scripts/check_layering.py" % len(faults))
        return 1
    print("check_layering: %d includes inside Source/Quorvin keep to %d tiers (%d exceptions); Source/Platform "
          "includes neither plugin module" % (count, len(TIERS), len(EXCEPTIONS)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
