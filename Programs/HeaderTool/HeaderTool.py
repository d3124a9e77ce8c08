#!/usr/bin/env python3
"""The reflection generator, run by the build before compiling a reflected target.

    HeaderTool.py --output-dir DIR [--source-root ROOT] Header.h [Header2.h ...]

For each header writes DIR/Header.generated.h and DIR/Header.gen.cpp. With --source-root the
outputs name headers by their path under ROOT only, so that two checkouts of the same tree
generate the same text (and the compiler cache serves one from the other's objects). Errors are printed as
"file:line: error: reason" and the exit status is 1; a header that fails leaves no output
behind (files are written under temporary names and renamed once the whole header succeeded).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from headertool.errors import HeaderError  # noqa: E402
from headertool.generator import generate  # noqa: E402
from headertool.parser import parse_header  # noqa: E402


def output_paths(header, output_dir):
    stem = os.path.splitext(os.path.basename(header))[0]
    return (os.path.join(output_dir, stem + ".generated.h"),
            os.path.join(output_dir, stem + ".gen.cpp"))


def remove_quietly(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def write_if_changed(path, text):
    """Writes through a temporary file. An unchanged file is left as it was, time included: one run
    covers every header of a target, and the build (Ninja re-checks outputs after each run) then
    rebuilds only what depends on the outputs that did change."""
    try:
        with open(path, "r", encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, path)


def process(header, output_dir, source_root=None):
    generated_h, generated_cpp = output_paths(header, output_dir)
    try:
        with open(header, "r", encoding="utf-8") as source_file:
            source = source_file.read()
        info = parse_header(header, source)
        if info.is_empty:
            raise HeaderError(1, "no UCLASS, USTRUCT, UENUM or UINTERFACE to reflect")
        header_text, source_text = generate(info, header, output_dir, source_root)
    except HeaderError as error:
        # A header that no longer parses must not leave the outputs of an earlier run behind,
        # or the build would go on with stale code.
        remove_quietly(generated_h)
        remove_quietly(generated_cpp)
        print("%s:%d: error: %s" % (header, error.line, error.reason), file=sys.stderr)
        return False
    except (OSError, UnicodeDecodeError) as error:
        remove_quietly(generated_h)
        remove_quietly(generated_cpp)
        print("%s:1: error: cannot read the header: %s" % (header, error), file=sys.stderr)
        return False
    os.makedirs(output_dir, exist_ok=True)
    write_if_changed(generated_h, header_text)
    write_if_changed(generated_cpp, source_text)
    return True


def main(argv=None):
    parser = argparse.ArgumentParser(description="Generates reflection code for C++ headers.")
    parser.add_argument("--output-dir", required=True)
    parser.add_argument("--source-root", default=None,
                        help="tree the headers lie in; generated names depend on paths under it only")
    parser.add_argument("headers", nargs="+")
    args = parser.parse_args(argv)
    ok = True
    for header in args.headers:
        ok = process(header, args.output_dir, args.source_root) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
