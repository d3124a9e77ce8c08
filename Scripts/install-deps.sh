#!/usr/bin/env bash
# Installs the Debian packages the build and the host need; quick when all are present (the EGL
# and GL headers and libraries, with Mesa's EGL and its drivers, llvmpipe among them, serve the
# OpenGL backend with or without a GPU, the tests included). With --test also what the tests need
# beyond the build (a virtual X server and a key sender for the test that opens a real window;
# libvterm, which the terminal emulator benchmark compares itself with, the product never uses it;
# vim, tmux, vttest and Node, which tests run in the terminal as a user would;
# clang's runtime libraries, libFuzzer's among them, for the fuzzing tree, which clang itself only
# recommends).
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang lld python3 ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libpng-dev zlib1g-dev nlohmann-json3-dev
  fonts-dejavu-core libsdl2-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libcurl4-openssl-dev ca-certificates
  libegl-dev libgl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
)
if [ "${1:-}" = "--test" ]; then
  PACKAGES+=(xvfb xauth xdotool libvterm-dev libclang-rt-dev vim tmux vttest nodejs)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another package manager (an unattended upgrade on a fresh machine) may hold the dpkg and apt
  # locks for a while: wait up to five minutes for them instead of failing at once. apt-get
  # install waits for the dpkg lock itself; apt-get update does not wait for the lock of the
  # package lists, so it is tried again while that lock is what stops it.
  LOCK_WAIT_SECONDS=300
  update_deadline=$((SECONDS + LOCK_WAIT_SECONDS))
  until update_output=$(apt-get update -qq 2>&1); do
    if ! grep -q "Could not get lock" <<<"$update_output" || [ "$SECONDS" -ge "$update_deadline" ]; then
      printf '%s\n' "$update_output" >&2
      exit 1
    fi
    sleep 5
  done
  if [ -n "$update_output" ]; then
    printf '%s\n' "$update_output"
  fi
  apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT_SECONDS" install -y -qq --no-install-recommends "${missing[@]}"
fi
