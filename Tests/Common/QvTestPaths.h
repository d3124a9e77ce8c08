#pragma once

// Where a test executable finds the repository's Content folder and its own source folder
// (QV_CONTENT_DIR and QV_TEST_SOURCE_DIR call these). They are defined in a small file the build
// writes for each test executable, so that no other object's compile command names where the
// checkout lies: the compiler cache then serves a fresh checkout with the objects of another.

const char* QvTestContentDir();
const char* QvTestSourceDir();

// The host program's path, defined only for the suites that run it (QV_HOST_EXE calls it).
const char* QvTestHostExe();
