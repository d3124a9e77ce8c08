"""Builds a target that must not compile and checks the compiler's messages.

    ExpectCompileFailure.py CMAKE BUILD_DIR TARGET --expect TEXT... [--reject TEXT...]

Passes when the build fails, every --expect text appears in its output and no --reject text
does (so the failure is the one intended, not some other error).
"""

import argparse
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cmake")
    parser.add_argument("build_dir")
    parser.add_argument("target")
    parser.add_argument("--expect", nargs="+", default=[])
    parser.add_argument("--reject", nargs="+", default=[])
    args = parser.parse_args()
    result = subprocess.run([args.cmake, "--build", args.build_dir, "--target", args.target],
                            capture_output=True, text=True, check=False)
    output = result.stdout + result.stderr
    problems = []
    if result.returncode == 0:
        problems.append("%s compiled, but it must not" % args.target)
    problems += ["missing from the compiler output: %s" % text
                 for text in args.expect if text not in output]
    problems += ["unexpected in the compiler output: %s" % text
                 for text in args.reject if text in output]
    if problems:
        print(output)
        print("\n".join(problems))
        return 1
    print("%s was refused as expected (%d messages found)" % (args.target, len(args.expect)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
