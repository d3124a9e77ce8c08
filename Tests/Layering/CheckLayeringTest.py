"""The layering check finds includes against the tree's order and lets the rest through."""

import contextlib
import io
import os
import re
import shutil
import sys
import tempfile
import unittest

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPOSITORY, "Scripts"))

import check_layering  # noqa: E402


class TreeTestCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="CheckLayeringTest_")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def write(self, path, *includes):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as stream:
            stream.write("#pragma once\n")
            stream.writelines('#include "%s"\n' % included for included in includes)

    def write_text(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as stream:
            stream.write(text)

    def faults(self):
        return check_layering.check(self.root)[0]


class SmallTreeTestCase(TreeTestCase):
    """A tree of a few files per rule; the real order applies, no exceptions or placed files."""

    def setUp(self):
        super().setUp()
        self.write("Source/Platform/Core/Public/Misc/Paths.h")
        self.write("Source/Quorvin/Public/QuorvinEnums.h")
        self.write("Source/Quorvin/Public/Structs/QVIntRect.h", "QuorvinEnums.h")
        self.write("Source/Quorvin/Public/CellBuffer/QuorvinCell.h", "Structs/QVIntRect.h", "CoreMinimal.h")
        self.write("Source/Quorvin/Public/ScreenObjects/QuorvinScreen.h", "CellBuffer/QuorvinCell.h")
        self.write("Source/Quorvin/Public/UserWidgets/QuorvinWidget.h", "ScreenObjects/QuorvinScreen.h")
        self.write("Source/QuorvinEditor/Public/QuorvinEditor.h")
        # Without the files its exceptions and placed files name, the real lists would be reported
        # as unused.
        for name in ("EXCEPTIONS", "PLACED_FILES"):
            self.addCleanup(setattr, check_layering, name, getattr(check_layering, name))
            setattr(check_layering, name, [])


class SmallTreeTest(SmallTreeTestCase):
    """The order, the exceptions and the module boundaries on the small tree."""

    def test_includes_down_and_across_a_tier_pass(self):
        self.write("Source/Quorvin/Private/ScreenObjects/QuorvinScreen.cpp",
                   "ScreenObjects/QuorvinScreen.h", "UserWidgets/QuorvinWidget.h", "Misc/Paths.h", "Own.h")
        self.write("Source/Quorvin/Private/ScreenObjects/Own.h")
        self.assertEqual(self.faults(), [])

    def test_an_include_up_a_tier_fails_naming_file_line_and_folders(self):
        self.write("Source/Quorvin/Private/CellBuffer/QuorvinCell.cpp", "CellBuffer/QuorvinCell.h",
                   "ScreenObjects/QuorvinScreen.h")
        self.write("Source/Quorvin/Public/Structs/QVCoord.h", "CellBuffer/QuorvinCell.h")
        self.assertEqual(self.faults(), [
            "Source/Quorvin/Public/Structs/QVCoord.h:2: Structs (foundation) includes CellBuffer/QuorvinCell.h of "
            "CellBuffer (cells), a higher tier",
            "Source/Quorvin/Private/CellBuffer/QuorvinCell.cpp:3: CellBuffer (cells) includes "
            "ScreenObjects/QuorvinScreen.h of ScreenObjects (screens and widgets), a higher tier",
        ])

    def test_an_include_up_a_tier_fails_however_it_is_written(self):
        # Angled includes search the same folders; a climbing path reaches a header beside the file.
        cases = [
            ("#include <ScreenObjects/QuorvinScreen.h>", "ScreenObjects/QuorvinScreen.h"),
            ('#include "../../Public/ScreenObjects/QuorvinScreen.h"', "../../Public/ScreenObjects/QuorvinScreen.h"),
        ]
        for line, included in cases:
            with self.subTest(line=line):
                path = os.path.join(self.root, "Source/Quorvin/Private/CellBuffer/QuorvinCell.cpp")
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as stream:
                    stream.write("#include <vector>\n%s\n" % line)
                self.assertEqual(self.faults(), [
                    "Source/Quorvin/Private/CellBuffer/QuorvinCell.cpp:2: CellBuffer (cells) includes %s of "
                    "ScreenObjects (screens and widgets), a higher tier" % included])

    def test_an_exception_lets_its_include_through_and_fails_once_unused(self):
        self.write("Source/Quorvin/Private/CellBuffer/QuorvinCell.cpp", "ScreenObjects/QuorvinScreen.h")
        check_layering.EXCEPTIONS = [
            ("Private/CellBuffer/QuorvinCell.cpp", "ScreenObjects/QuorvinScreen.h", "reason"),
            ("Private/CellBuffer/Gone.cpp", "ScreenObjects/QuorvinScreen.h", "reason"),
        ]
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("Private/CellBuffer/Gone.cpp including ScreenObjects/QuorvinScreen.h matches no include", faults[0])

    def test_a_folder_without_a_tier_fails(self):
        self.write("Source/Quorvin/Private/Newcomer/QVNew.cpp", "Structs/QVIntRect.h")
        self.write("Source/Quorvin/Private/Structs/QVIntRect.cpp", "Other/QVOther.h")
        self.write("Source/Quorvin/Public/Other/QVOther.h")
        faults = self.faults()
        self.assertEqual(len(faults), 2, faults)
        self.assertIn("folder Newcomer has no tier", faults[0])
        self.assertIn("folder Other has no tier", faults[1])

    def test_the_engine_layer_including_either_plugin_module_fails(self):
        cases = [
            ("ScreenObjects/QuorvinScreen.h", "Source/Quorvin"),
            ("QuorvinEnums.h", "Source/Quorvin"),
            ("QuorvinEditor.h", "Source/QuorvinEditor"),
            ("../../../Quorvin/Public/Structs/QVIntRect.h", "Source/Quorvin"),
            ("Quorvin/Public/Structs/QVMissing.h", "Source/Quorvin"),
        ]
        for included, module in cases:
            with self.subTest(included=included):
                self.write("Source/Platform/Engine/Private/Bad.cpp", "Misc/Paths.h", included)
                self.assertEqual(self.faults(), [
                    "Source/Platform/Engine/Private/Bad.cpp:3: Source/Platform includes %s of %s" % (included, module)])

    def test_an_engine_header_of_the_same_path_as_a_plugin_header_is_the_engine_s(self):
        self.write("Source/Platform/Core/Public/Structs/QVIntRect.h")
        self.write("Source/Platform/Engine/Private/Fine.cpp", "Structs/QVIntRect.h")
        self.assertEqual(self.faults(), [])

    def test_the_runtime_module_including_the_editor_module_fails(self):
        self.write("Source/Quorvin/Private/UserWidgets/QuorvinWidget.cpp", "QuorvinEditor.h")
        self.assertEqual(self.faults(), [
            "Source/Quorvin/Private/UserWidgets/QuorvinWidget.cpp:2: Source/Quorvin includes QuorvinEditor.h of "
            "Source/QuorvinEditor"])


class UnreadableIncludeTest(SmallTreeTestCase):
    """Every include is read as the compiler reads it, or fails when it cannot be."""

    CELL = "Source/Quorvin/Private/CellBuffer/QuorvinCell.cpp"
    UP_A_TIER = "CellBuffer (cells) includes ScreenObjects/QuorvinScreen.h of ScreenObjects (screens and widgets), " \
                "a higher tier"

    def test_an_include_through_a_macro_or_over_lines_fails(self):
        # A lower tier's header continued over lines fails too: the check cannot vouch for it.
        cell, engine = self.CELL, "Source/Platform/Engine/Private/Bad.cpp"
        cases = [
            (cell, '#define QV_SCREEN "ScreenObjects/QuorvinScreen.h"\n#include QV_SCREEN\n', 2,
             "include of QV_SCREEN, not of a header named in quotes or angle brackets"),
            (cell, "#include QV_HEADER(ScreenObjects/QuorvinScreen.h)\n", 1,
             "include of QV_HEADER(ScreenObjects/QuorvinScreen.h), not of a header"),
            (cell, '#include \\\n    "Structs/QVIntRect.h"\n', 1, "include continued over lines"),
            (cell, '#inc\\\nlude "ScreenObjects/QuorvinScreen.h"\n', 1, "include continued over lines"),
            (cell, '#include /* the screen,\n   for its worker */ "ScreenObjects/QuorvinScreen.h"\n', 1,
             "include names no header on its line"),
            (engine, "#define QV_ENUMS <QuorvinEnums.h>\n#include QV_ENUMS\n", 2,
             "include of QV_ENUMS, not of a header"),
            # An allowed macro is allowed as the font library defines it, not as a file makes it.
            (cell, '#define FT_FREETYPE_H "ScreenObjects/QuorvinScreen.h"\n#include FT_FREETYPE_H\n', 1,
             "defines FT_FREETYPE_H, the font library's header macro"),
            (cell, "#include <ft2build.h>\n# undef FT_TRUETYPE_TABLES_H\n", 2,
             "undefines FT_TRUETYPE_TABLES_H, the font library's header macro"),
        ]
        for path, text, line, problem in cases:
            with self.subTest(text=text):
                self.write_text(path, text)
                faults = self.faults()
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith("%s:%d: %s" % (path, line, problem)), faults[0])
                os.remove(os.path.join(self.root, path))

    def test_an_include_a_line_scan_would_miss_is_checked(self):
        # A comment counts as a space, "%:" is "#", and a comment opener in a string opens none.
        cases = [
            ('/**/ #include "ScreenObjects/QuorvinScreen.h"\n', 1),
            ('/* Reaches up:\n   */ #include "ScreenObjects/QuorvinScreen.h"\n', 2),
            ('%:include "ScreenObjects/QuorvinScreen.h"\n', 1),
            ("#include_next <ScreenObjects/QuorvinScreen.h>\n", 1),
            ('const char* Opener = "/*";\n#include "ScreenObjects/QuorvinScreen.h"\n', 2),
            ('return"/*";\n#include "ScreenObjects/QuorvinScreen.h"\n', 2),
            # A byte order mark at the start of the file is skipped, as the compiler skips it.
            ('\ufeff#include "ScreenObjects/QuorvinScreen.h"\n', 1),
            # A name that ends in R before a string is no raw string's prefix.
            ('#define BAR\nconst char* Open = BAR"(";\n#include "ScreenObjects/QuorvinScreen.h"\nconst char* Close = ")";\n', 3),
            # A raw string's delimiter may hold quotes and other marks: the comment opener inside
            # the string opens nothing, so the include after it counts.
            ('static const char* QvOdd = R""(/*)"";\n#include "ScreenObjects/QuorvinScreen.h"\n// */\n', 2),
            ('const auto* Odd = u8R"\'*"(/*)\'*"";\n#include "ScreenObjects/QuorvinScreen.h"\n// */\n', 2),
            ('const char* Odd = R"a\"b{}=%(/*)a\"b{}=%";\n#include "ScreenObjects/QuorvinScreen.h"\n// */\n', 2),
            # A delimiter ends only at its own closing: a ")" and a shorter delimiter inside go on.
            ('const char* Odd = R""(")"/*)"";\n#include "ScreenObjects/QuorvinScreen.h"\n// */\n', 2),
        ]
        for text, line in cases:
            with self.subTest(text=text):
                self.write_text(self.CELL, text)
                self.assertEqual(self.faults(), ["%s:%d: %s" % (self.CELL, line, self.UP_A_TIER)])

    def test_a_path_through_other_folders_counts_where_it_ends(self):
        # The compiler finds a path with "." or ".." through the folders it names: the header it
        # reaches decides the tier, not the first folder written.
        self.write("Source/Quorvin/Private/ScreenObjects/QVScreenPart.h")
        for included in ("CellBuffer/../ScreenObjects/QuorvinScreen.h", "Structs/../ScreenObjects/QuorvinScreen.h",
                         "./ScreenObjects/QuorvinScreen.h", "../Public/ScreenObjects/QuorvinScreen.h",
                         "../Private/ScreenObjects/QVScreenPart.h"):
            with self.subTest(included=included):
                self.write_text(self.CELL, '#include "%s"\n' % included)
                self.assertEqual(self.faults(), [
                    "%s:1: CellBuffer (cells) includes %s of ScreenObjects (screens and widgets), a higher tier" % (
                        self.CELL, included)])

    def test_an_included_file_the_check_does_not_read_fails(self):
        # Its own includes would go unchecked: a file of a suffix the check reads says what it holds.
        self.write_text("Source/Quorvin/Private/CellBuffer/QVCellRows.ipp", '#include "ScreenObjects/QuorvinScreen.h"\n')
        self.write_text(self.CELL, '#include "QVCellRows.ipp"\n#include "CellBuffer/QuorvinCell.h"\n')
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertTrue(faults[0].startswith("%s:1: includes QVCellRows.ipp, a file whose includes are not checked" % self.CELL),
                        faults[0])

    def test_what_is_no_include_or_an_allowed_macro_passes(self):
        # Lines that a comment, a continued line comment or a raw string holds are no directives; a
        # quote in a character literal or a digit separator opens no string that would hide a comment.
        self.write_text(self.CELL, "\n".join([
            "#include <ft2build.h>",
            "#include FT_FREETYPE_H",
            "#include FT_TRUETYPE_TABLES_H",
            "// #include QV_SCREEN",
            "/* #include QV_SCREEN",
            "#include QV_SCREEN */",
            "// A line comment continued by a backslash hides the next line: \\",
            "#include QV_SCREEN",
            'const char* Snippet = R"cpp(',
            "#include QV_SCREEN",
            ')cpp";',
            'const char* Quoted = R""(',
            "#include QV_SCREEN",
            ')"";',
            "switch (Glyph) { case'\"': break; } /* the next line is commented out:",
            "#include QV_SCREEN */",
            "const int Thousand = 1'000; /* and so is this one:",
            "#include QV_SCREEN */",
            '#include "Structs/QVIntRect.h" /* a comment that goes on',
            "   over lines after it */",
            "",
        ]))
        self.assertEqual(self.faults(), [])


class CompilerResolutionTest(SmallTreeTestCase):
    """Includes are found where the compiler finds them, and every header reached is read."""

    CELL = UnreadableIncludeTest.CELL

    def up_a_tier(self, included, line=1):
        return "%s:%d: CellBuffer (cells) includes %s of ScreenObjects (screens and widgets), a higher tier" % (
            self.CELL, line, included)

    def assert_faults_of_each(self, cases):
        """Writes each case's file with its one line, checks the tree, and removes the file again."""
        for path, line, faults in cases:
            with self.subTest(path=path, line=line):
                self.write_text(path, line + "\n")
                self.assertEqual(self.faults(), faults)
                os.remove(os.path.join(self.root, path))

    def link(self, path, target):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        os.symlink(target, full)

    def test_a_path_through_a_symbolic_link_counts_where_the_link_leads(self):
        # The compiler follows a link, and ".." after it climbs from where the link leads.
        self.link("Source/Quorvin/Public/CellBuffer/Screens", "../ScreenObjects")
        self.link("Source/Quorvin/Private/CellBuffer/Cells", "../../Public/CellBuffer")
        self.link("Source/Quorvin/Private/ScreenObjects/Cells", "../../Public/CellBuffer")
        self.assert_faults_of_each([
            (self.CELL, '#include "CellBuffer/Screens/QuorvinScreen.h"',
             [self.up_a_tier("CellBuffer/Screens/QuorvinScreen.h")]),
            (self.CELL, '#include "Cells/../ScreenObjects/QuorvinScreen.h"',
             [self.up_a_tier("Cells/../ScreenObjects/QuorvinScreen.h")]),
            # Written through ScreenObjects, but the file is the cells' own.
            (self.CELL, '#include "../ScreenObjects/Cells/QuorvinCell.h"', []),
        ])

    def test_an_angled_include_takes_the_include_folder_s_file_not_the_one_beside(self):
        self.write("Source/Quorvin/Private/CellBuffer/ScreenObjects/QuorvinScreen.h")
        self.write("Source/Platform/Engine/Private/Materials/QuorvinEnums.h")
        engine = "Source/Platform/Engine/Private/Materials/Bad.cpp"
        self.assert_faults_of_each([
            (self.CELL, "#include <ScreenObjects/QuorvinScreen.h>", [self.up_a_tier("ScreenObjects/QuorvinScreen.h")]),
            # A quoted include takes the file beside first.
            (self.CELL, '#include "ScreenObjects/QuorvinScreen.h"', []),
            (engine, "#include <QuorvinEnums.h>",
             ["%s:1: Source/Platform includes QuorvinEnums.h of Source/Quorvin" % engine]),
            (engine, '#include "QuorvinEnums.h"', []),
        ])

    def test_a_header_outside_the_tiers_is_read_for_what_it_includes(self):
        # Inside the module but outside Public and Private, or outside the module: the compiler reads
        # its includes with the including file's folders, so they count as that file's.
        self.write("Source/Quorvin/Helpers/QVHelper.h", "ScreenObjects/QuorvinScreen.h")
        self.write("Source/Shared/QVShared.h", "QVSharedNext.h")
        self.write("Source/Shared/QVSharedNext.h", "ScreenObjects/QuorvinScreen.h", "../Quorvin/Public/QuorvinEnums.h")
        engine = "Source/Platform/Engine/Private/Bad.cpp"
        self.assert_faults_of_each([
            (self.CELL, '#include "../../Helpers/QVHelper.h"', [
                "%s:1: CellBuffer (cells) includes ../../Helpers/QVHelper.h, which includes "
                "ScreenObjects/QuorvinScreen.h (at Source/Quorvin/Helpers/QVHelper.h:2) of ScreenObjects (screens and "
                "widgets), a higher tier" % self.CELL]),
            (self.CELL, '#include "../../../Shared/QVShared.h"', [
                "%s:1: CellBuffer (cells) includes ../../../Shared/QVShared.h, which includes "
                "ScreenObjects/QuorvinScreen.h (at Source/Shared/QVSharedNext.h:2) of ScreenObjects (screens and "
                "widgets), a higher tier" % self.CELL]),
            # The engine layer's folders do not hold ScreenObjects/QuorvinScreen.h: only the build could
            # make the engine layer find it.
            (engine, '#include "../../../Shared/QVShared.h"', [
                "%s:1: Source/Platform includes ../../../Shared/QVShared.h, which includes %s (at "
                "Source/Shared/QVSharedNext.h:%d) of Source/Quorvin" % (engine, included, line)
                for line, included in ((2, "ScreenObjects/QuorvinScreen.h"), (3, "../Quorvin/Public/QuorvinEnums.h"))]),
        ])

    def test_a_header_outside_the_tiers_that_cannot_be_read_fails(self):
        self.write_text("Source/Shared/QVShared.h", "#define QV_SCREEN <ScreenObjects/QuorvinScreen.h>\n"
                                                   "#include QV_SCREEN\n")
        self.write_text(self.CELL, '#include "../../../Shared/QVShared.h"\n')
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertTrue(faults[0].startswith("Source/Shared/QVShared.h:2: include of QV_SCREEN, not of a header"),
                        faults[0])

    def test_a_generated_header_is_read_unless_the_header_tool_writes_it(self):
        # The header tool writes Name.generated.h into the build for the header Name.h alone; a file
        # of that name in the sources is read like any other.
        self.write("Source/Quorvin/Public/ScreenObjects/QVScreenParts.generated.h")
        header = "Source/Quorvin/Public/CellBuffer/QVCellRows.h"
        cases = [
            ("ScreenObjects/QVScreenParts.generated.h", [
                "%s:2: CellBuffer (cells) includes ScreenObjects/QVScreenParts.generated.h of ScreenObjects (screens "
                "and widgets), a higher tier" % header]),
            ("QuorvinScreen.generated.h", [
                "%s:2: includes QuorvinScreen.generated.h: no folder here holds it, and the header tool writes only "
                "QVCellRows.generated.h for the file that includes it" % header]),
            ("QVCellRows.generated.h", []),
        ]
        for included, faults in cases:
            with self.subTest(included=included):
                self.write(header, included)
                self.assertEqual(self.faults(), faults)

    def test_a_path_that_starts_with_two_slashes_counts_where_it_ends(self):
        absolute = "/" + os.path.join(os.path.realpath(self.root), "Source/Quorvin/Public/ScreenObjects/QuorvinScreen.h")
        self.assert_faults_of_each([(self.CELL, line % absolute, [self.up_a_tier(absolute)])
                                    for line in ('#include "%s"', "#include <%s>")])


class PlacedFileTest(SmallTreeTestCase):
    """A file placed in another folder's tier is checked as that tier's."""

    def test_a_placed_file_counts_as_its_tier(self):
        check_layering.PLACED_FILES = [("Structs/QVShellRecord.h", "ScreenObjects", "reason")]
        self.write("Source/Quorvin/Public/Structs/QVShellRecord.h", "ScreenObjects/QuorvinScreen.h")
        self.write("Source/Quorvin/Private/ScreenObjects/QVShell.cpp", "Structs/QVShellRecord.h")
        self.write("Source/Quorvin/Private/Structs/QVIntRect.cpp", "Structs/QVShellRecord.h")
        self.assertEqual(self.faults(), [
            "Source/Quorvin/Private/Structs/QVIntRect.cpp:2: Structs (foundation) includes Structs/QVShellRecord.h "
            "of ScreenObjects (screens and widgets), a higher tier"])

    def test_a_placed_file_reached_through_other_folders_counts_as_its_tier(self):
        check_layering.PLACED_FILES = [("Structs/QVShellRecord.h", "ScreenObjects", "reason")]
        self.write("Source/Quorvin/Public/Structs/QVShellRecord.h")
        self.write("Source/Quorvin/Private/Structs/QVIntRect.cpp", "Structs/./QVShellRecord.h")
        self.assertEqual(self.faults(), [
            "Source/Quorvin/Private/Structs/QVIntRect.cpp:2: Structs (foundation) includes Structs/./QVShellRecord.h "
            "of ScreenObjects (screens and widgets), a higher tier"])

    def test_a_placed_file_that_is_gone_fails(self):
        check_layering.PLACED_FILES = [("Structs/QVGone.h", "ScreenObjects", "reason")]
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("the placed file Structs/QVGone.h is not in Source/Quorvin", faults[0])


class RepositoryTest(TreeTestCase):
    """This repository passes, and fails once a bad include is put into a copy of it."""

    def setUp(self):
        super().setUp()
        shutil.copytree(os.path.join(REPOSITORY, "Source"), os.path.join(self.root, "Source"))

    def inject(self, path, included):
        """Adds an include of `included` at the end of the copy's file `path`; the faults found then."""
        with open(os.path.join(self.root, path), "a", encoding="utf-8") as stream:
            stream.write('#include "%s"\n' % included)
        return check_layering.check(self.root)[0]

    def test_this_repository_keeps_to_its_layering(self):
        faults, count = check_layering.check(self.root)
        self.assertEqual(faults, [])
        self.assertGreater(count, 500)

    def test_an_injected_include_up_a_tier_fails(self):
        faults = self.inject("Source/Quorvin/Private/CellBuffer/QVCellStore.cpp", "UserWidgets/QuorvinWidget.h")
        self.assertEqual(len(faults), 1, faults)
        self.assertRegex(faults[0], r"^Source/Quorvin/Private/CellBuffer/QVCellStore\.cpp:\d+: CellBuffer \(cells\) "
                                    r"includes UserWidgets/QuorvinWidget\.h of UserWidgets")

    def test_a_cell_buffer_file_reaching_the_screen_objects_through_a_macro_or_over_lines_fails(self):
        path = "Source/Quorvin/Private/CellBuffer/QVCellStore.cpp"
        with open(os.path.join(self.root, path), "a", encoding="utf-8") as stream:
            stream.write('#define QV_SCREEN_OBJECT "ScreenObjects/QuorvinScreenObject.h"\n#include QV_SCREEN_OBJECT\n'
                         '#include \\\n"ScreenObjects/QuorvinScreen.h"\n')
        faults = check_layering.check(self.root)[0]
        self.assertEqual(len(faults), 2, faults)
        self.assertRegex(faults[0], r"^%s:\d+: include of QV_SCREEN_OBJECT" % re.escape(path))
        self.assertRegex(faults[1], r"^%s:\d+: include continued over lines" % re.escape(path))

    def test_the_shell_command_record_counts_as_the_shell_s_tier(self):
        faults = self.inject("Source/Quorvin/Private/Utils/QVUtils.cpp", "Structs/QuorvinShellCommand.h")
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("includes Structs/QuorvinShellCommand.h of ScreenObjects (screens and widgets), a higher tier",
                      faults[0])

    def test_an_injected_plugin_include_in_the_engine_layer_fails(self):
        faults = self.inject("Source/Platform/Engine/Private/Materials/Material.cpp", "Rendering/QVTerminalMaterials.h")
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("Source/Platform includes Rendering/QVTerminalMaterials.h of Source/Quorvin", faults[0])

    def test_the_command_exits_1_on_a_fault_and_0_without(self):
        # Either way it says what it cannot see: the build files.
        for expected in (0, 1):
            if expected:
                self.inject("Source/Quorvin/Public/ID/QuorvinID.h", "Actors/QuorvinActor.h")
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                self.assertEqual(check_layering.main(["--root", self.root]), expected)
            self.assertIn("build files are not read", output.getvalue().splitlines()[-1])


if __name__ == "__main__":
    unittest.main()
