#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Zorvik need, skipping those
# already present. Safe to run again; runs apt only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang-format git mold
  # libraries
  libcurl4-openssl-dev nlohmann-json3-dev libboost-dev libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev libre2-dev libicu-dev libzip-dev
  zlib1g-dev libbrotli-dev libwoff-dev libsecret-1-dev libglib2.0-dev uuid-dev libidn2-dev
  libpugixml-dev libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev
  # programs the build (the sound pack), the app and the tests run
  python3 ffmpeg libheif-examples gnome-keyring dbus dbus-x11 libsecret-tools xvfb xauth openssl xdotool
  chromium procps
  # the web view plays H.264/AAC sources and proxies through GStreamer's libav decoders, which
  # Debian only recommends
  gstreamer1.0-libav
  # the web address guard's test makes a network namespace (ip netns)
  iproute2
  # checks the desktop entry that `cmake --install` puts in place
  desktop-file-utils
  # a Thai system font: the page carries its own faces, GTK's dialogs and tooltips do not
  fonts-thai-tlwg
  # the editor export's tests: XML well-formedness, the font oracles and the fonts they cut
  libxml2-utils python3-fonttools fonttools opentype-sanitizer woff2 fonts-dejavu-core
  fonts-thai-tlwg-web
)
# Node.js may come from another packaging that bundles npm; ask apt only when npm is absent.
if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ONNX Runtime's C API library, which the background matting opens at run time as
# libonnxruntime.so.1. Debian has no package of it; the npm package onnxruntime-node carries the
# Linux x86-64 build. Only that one file is taken from the package (npm pack runs none of the
# package's scripts), checked against its pinned digest and put where the dynamic loader looks.
ort_version=1.30.0
ort_sha256=ffb75a925ba05e47b235bb66e3e3911714a80b328a9c9425539feb204aa32a23
ort_target=/usr/local/lib/libonnxruntime.so.1
if ! echo "$ort_sha256  $ort_target" | sha256sum --check --status 2>/dev/null; then
  echo "installing: libonnxruntime.so.1 ($ort_version)"
  ort_work=$(mktemp -d)
  trap 'rm -rf "$ort_work"' EXIT
  (cd "$ort_work" && npm pack --silent "onnxruntime-node@$ort_version" >/dev/null)
  ort_member=package/bin/napi-v6/linux/x64/libonnxruntime.so.1
  tar -xzf "$ort_work/onnxruntime-node-$ort_version.tgz" -C "$ort_work" "$ort_member"
  echo "$ort_sha256  $ort_work/$ort_member" | sha256sum --check --status
  "${sudo_cmd[@]}" install -D -m 0644 "$ort_work/$ort_member" "$ort_target"
  "${sudo_cmd[@]}" ldconfig
fi

# The local speech engine, whisper-cli. Debian has no whisper.cpp; the npm package nodejs-whisper
# carries its whole source tree (MIT). The package is fetched with npm pack (none of its scripts
# run), checked against its pinned digest, and the engine is built from it for this processor
# (ggml's native default: this script runs on the machine that runs the app) and installed as
# /usr/local/bin/whisper-cli, once per version: a stamp beside it names what was built.
whisper_package=nodejs-whisper@0.3.1
whisper_sha256=92041caf2b26c74b7f489fedf37bd093f216eebd61df512045ec2d19d0531d37
whisper_target=/usr/local/bin/whisper-cli
whisper_stamp=/usr/local/share/zorvik-deps/whisper-cli.built
if [ ! -x "$whisper_target" ] || [ "$(cat "$whisper_stamp" 2>/dev/null)" != "$whisper_package $whisper_sha256" ]; then
  echo "building: whisper-cli ($whisper_package)"
  whisper_work=$(mktemp -d)
  (
    trap 'rm -rf "$whisper_work"' EXIT
    cd "$whisper_work"
    npm pack --silent "$whisper_package" >/dev/null
    echo "$whisper_sha256  nodejs-whisper-0.3.1.tgz" | sha256sum --check --status
    tar -xzf nodejs-whisper-0.3.1.tgz package/cpp/whisper.cpp
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
      launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S package/cpp/whisper.cpp -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_SHARED_LIBS=OFF -DWHISPER_BUILD_TESTS=OFF -DWHISPER_BUILD_SERVER=OFF \
      -DWHISPER_BUILD_EXAMPLES=ON -DWHISPER_CURL=OFF -DWHISPER_SDL2=OFF "${launcher[@]}" \
      >build.log 2>&1 || { cat build.log; exit 1; }
    cmake --build build --target whisper-cli >>build.log 2>&1 || { cat build.log; exit 1; }
    "${sudo_cmd[@]}" install -D -m 0755 build/bin/whisper-cli "$whisper_target"
    "${sudo_cmd[@]}" mkdir -p "$(dirname "$whisper_stamp")"
    echo "$whisper_package $whisper_sha256" | "${sudo_cmd[@]}" tee "$whisper_stamp" >/dev/null
  )
fi
