"""The document name check reports each name the documents mention that the tree does not have."""

import os
import shutil
import sys
import tempfile
import unittest

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPOSITORY, "Scripts"))

import check_doc_names  # noqa: E402

# A small tree: a plugin header and its body, an engine header, a test folder, a benchmark, the
# check itself and the host's options.
TREE = {
    "Source/Quorvin/Public/Rendering/QVThing.h":
        "#pragma once\nclass QUORVIN_API FQVThing\n{\n    void Draw();\n    int32 Count() const { return 0; }\n};\n",
    "Source/Quorvin/Private/Rendering/QVThing.cpp": '#include "Rendering/QVThing.h"\nvoid FQVThing::Draw() {}\n',
    "Source/Quorvin/Private/Rendering/Links/QVLink.cpp": "#define QV_SWITCH(X) X\n",
    "Source/Platform/Engine/Public/WorldView.h": "#pragma once\nclass FWorldView;\n",
    "Source/Platform/Engine/Private/WorldView.cpp": "void Gather();\n",
    "Tests/Quorvin/Threaded/WorkerTest.cpp": "// waits\n",
    "Benchmarks/FlattenBenchmark.cpp": "// BM_Flatten\n",
    # The check's own words are not the tree's.
    "Scripts/check_doc_names.py": "OUTSIDE_NAMES = [('FQVListedByTheCheck', 'made up')]\n",
    "Programs/QuorvinHost/HostOptions.cpp":
        '{TEXT("--frames"), TEXT("N"), TEXT("run N frames"), nullptr},\n{TEXT("--project"), TEXT("DIR"), nullptr},\n',
}

# What every case's README says, so that only the case's own text can fail.
README = "Options: `--frames N` and `--project DIR`.\n"


class CheckDocNamesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="CheckDocNamesTest_")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        for path, text in TREE.items():
            self.write(path, text)
        # What a build writes is not the tree.
        self.write("build/release/Source/Quorvin/Gone.h", "class FQVBuilt {};\n")

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as stream:
            stream.write(text)

    def faults(self, architecture, readme=README):
        self.write("docs/ARCHITECTURE.md", "# Architecture\n\n" + architecture)
        self.write("docs/PERFORMANCE.md", "# Performance\n")
        self.write("README.md", readme)
        return check_doc_names.check(self.root)[0]

    def test_names_and_paths_in_the_tree_pass(self):
        cases = [
            "`FQVThing`, `FQVThing::Draw`, `FQVThing::Count()` and `QV_SWITCH` on one line",
            "a class with its header `FQVThing` (Rendering/QVThing.h), its body QVThing.cpp",
            "the engine's Source/Platform/Engine/Public/WorldView.h, the links in Rendering/Links",
            "bodies in Private/Rendering/QV*.cpp, tests in Tests/<Module>/Threaded/ and Tests/&lt;Module&gt;",
            "a module's Source/Platform/<Module>/{Public,Private}, a `Threaded/` folder, `*Test.cpp` files",
            "a program named after its file: **FlattenBenchmark**, and `BM_Flatten`",
        ]
        for text in cases:
            with self.subTest(text=text):
                self.assertEqual(self.faults(text), [])

    def test_a_missing_name_or_path_is_reported_with_its_line(self):
        cases = [
            ("`FQVGone`", "`FQVGone`: not a name in the sources"),
            ("`FQVThing::Erase`", "`FQVThing::Erase`: not a name in the sources"),
            ("`FQVBuilt`", "`FQVBuilt`: not a name in the sources"),
            ("`FQVListedByTheCheck`", "`FQVListedByTheCheck`: not a name in the sources"),
            ("`FWorldView::Gather`", "`FWorldView::Gather`: not a name in the sources"),
            ("Engine/WorldView.h", "`Engine/WorldView.h`: no Source/Quorvin/Public/Engine/WorldView.h"),
            ("Source/Quorvin/Private/Rendering/QVGone.cpp", "`Source/Quorvin/Private/Rendering/QVGone.cpp`: no such path"),
            ("its body QVGone.cpp", "`QVGone.cpp`: no path in the tree ends so"),
            ("in Rendering/Gone", "`Rendering/Gone`: no path in the tree ends so"),
            ("Source/Platform/<Module>/{Public,Shared}", "`Source/Platform/<Module>/{Public,Shared}`: no such path"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                faults = self.faults("Some text.\n" + text + " here.\n")
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith("docs/ARCHITECTURE.md:4: " + expected), faults[0])

    def test_commands_options_and_words_that_are_not_names_pass(self):
        text = ("Type `help`, `run bash` or `openbg FILE`; `poll()` and `waitpid` are the system's; the colour\n"
                "`AA0000`; `--offscreen`, `-Bsymbolic-functions` and `.ans`; `TERM=vt100` is not checked by its\n"
                "value; `LP_NUM_THREADS` is Mesa's. 12 MB/s, Home/End, 1/60 s, http://example.com/Gone.h and\n"
                "build/release/Programs/QuorvinHost/QuorvinHost are no paths of the tree.\n\n"
                "    build/release/Gone --keys \"run vi Gone.cpp\" --png Gone.png\n\n"
                "```\nFQVGone Gone.cpp\n```\n")
        self.write("Source/Quorvin/Private/Rendering/QVTerm.cpp", 'const char* Term = "TERM=";\n')
        self.assertEqual(self.faults(text), [])

    def test_the_readme_must_describe_every_host_option_and_no_other(self):
        faults = self.faults("", readme="Options: `--frames N`, `--bogus` and `--frames` again.\n")
        self.assertEqual(faults, [
            "README.md:1: `--bogus`: not an option of Programs/QuorvinHost/HostOptions.cpp",
            "README.md: `--project`: an option of Programs/QuorvinHost/HostOptions.cpp the document does not describe",
        ])

    def test_the_command_line_fails_on_a_missing_name_and_passes_without(self):
        self.faults("`FQVGone`\n")
        self.assertEqual(check_doc_names.main(["--root", self.root]), 1)
        self.faults("`FQVThing`\n")
        self.assertEqual(check_doc_names.main(["--root", self.root]), 0)


if __name__ == "__main__":
    unittest.main()
