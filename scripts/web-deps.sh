#!/usr/bin/env bash
# Builds the web build's libraries from Debian's source packages with the emscripten toolchain,
# into build/web-deps/ (include/, lib/, lib/pkgconfig/, lib/cmake/). Nothing is fetched from
# anywhere but the Debian archive the machine already uses. Each library has a stamp, so a
# second run only builds what is missing.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${WEB_DEPS_PREFIX:-$root/build/web-deps}"
src="$prefix/src"
jobs="${WEB_DEPS_JOBS:-3}"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$src" "$prefix/stamps"

say() { echo "web-deps: $*" >&2; }

# emcc's JavaScript optimiser needs acorn, which Debian keeps in /usr/share/nodejs (node-acorn);
# a node that is not Debian's own does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

for tool in emcc emcmake emconfigure emmake cmake ninja; do
    command -v "$tool" >/dev/null || { say "$tool is missing (apt-get install emscripten cmake ninja-build)"; exit 1; }
done

# apt-get source needs the source archive; add it beside the binary one only when absent.
ensure_deb_src() {
    if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
        return
    fi
    local list=/etc/apt/sources.list.d/debian.sources
    local out=/etc/apt/sources.list.d/debian-src.sources
    [[ -r $list ]] || { say "no $list to derive the source archive from"; exit 1; }
    say "adding the Debian source archive (deb-src) as $out, for the same URIs and suites as $list"
    local sudo=""
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    sed 's/^Types:.*/Types: deb-src/' "$list" | $sudo tee "$out" >/dev/null
    say "apt-get update"
    $sudo apt-get update -qq >&2
}

# Unpacks a Debian source package into $src once; prints its folder.
fetch() {
    local pkg=$1
    local dir
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n 1)
    if [[ -z $dir ]]; then
        ensure_deb_src
        say "apt-get source $pkg"
        (cd "$src" && apt-get source -qq "$pkg" >&2)
        dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n 1)
    fi
    [[ -n $dir ]] || { say "no source folder for $pkg"; exit 1; }
    echo "$dir"
}

built() { [[ -f $prefix/stamps/$1 ]]; }
stamp() { touch "$prefix/stamps/$1"; say "$1 done"; }

# Common CMake settings: static, optimised for size, installed into the prefix.
cmake_build() {
    local name=$1 srcdir=$2
    shift 2
    local bdir="$prefix/obj/$name"
    emcmake cmake -S "$srcdir" -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >&2
    cmake --build "$bdir" --parallel "$jobs" >&2
    cmake --install "$bdir" >&2
}

# nlohmann-json and utfcpp are headers only: the host's copies serve, given their own CMake
# packages here so that the host's /usr/include never reaches the web build.
build_headers() {
    built headers && return
    local json=/usr/include/nlohmann/json.hpp utf8=/usr/include/utf8cpp/utf8.h
    [[ -f $json && -f $utf8 ]] || { say "needs nlohmann-json3-dev and libutfcpp-dev"; exit 1; }
    cp -r /usr/include/nlohmann /usr/include/utf8cpp "$prefix/include/"
    mkdir -p "$prefix/lib/cmake/nlohmann_json" "$prefix/lib/cmake/utf8cpp"
    cat >"$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<CONFIG
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
CONFIG
    cat >"$prefix/lib/cmake/utf8cpp/utf8cppConfig.cmake" <<CONFIG
if(NOT TARGET utf8cpp)
    add_library(utf8cpp INTERFACE IMPORTED)
    set_target_properties(utf8cpp PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include/utf8cpp")
endif()
CONFIG
    for pkg in nlohmann_json utf8cpp; do
        local deb=nlohmann-json3-dev v
        [[ $pkg == utf8cpp ]] && deb=libutfcpp-dev
        v=$(dpkg-query -W -f='${Version}' "$deb" | sed 's/[-+~].*//')
        cat >"$prefix/lib/cmake/$pkg/${pkg}ConfigVersion.cmake" <<CONFIG
set(PACKAGE_VERSION "$v")
if(PACKAGE_FIND_VERSION_MAJOR AND NOT PACKAGE_FIND_VERSION_MAJOR STREQUAL "${v%%.*}")
    set(PACKAGE_VERSION_COMPATIBLE FALSE)
elseif(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
CONFIG
    done
    stamp headers
}

build_sdl2() {
    built sdl2 && return
    local dir
    dir=$(fetch libsdl2)
    # No pthreads: the page runs on the browser's main thread; SDL's audio then runs from the
    # browser's audio callbacks instead of a thread of its own.
    cmake_build sdl2 "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
        -DSDL_THREADS=OFF
    stamp sdl2
}

build_freetype() {
    built freetype && return
    local dir
    dir=$(fetch freetype)
    cmake_build freetype "$dir" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    stamp freetype
}

# SDL_image and SDL_ttf install a pkg-config file only when shared; the game finds them by it.
write_pc() {
    local name=$1 version=$2 requires=$3 lib=$4
    cat >"$prefix/lib/pkgconfig/$name.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name for the web build
Version: $version
Requires: $requires
Libs: -L\${libdir} -l$lib
Cflags: -I\${includedir}/SDL2
PC
}

# The version of an unpacked Debian source folder: libsdl2-image-2.6.3+dfsg -> 2.6.3.
version_of() { basename "$1" | sed 's/^.*-\([0-9][0-9.]*\).*$/\1/'; }

build_sdl2_image() {
    built sdl2_image && return
    local dir
    dir=$(fetch libsdl2-image)
    # PNG and SVG through the loaders built into SDL_image (stb_image, nanosvg): no libpng.
    cmake_build sdl2_image "$dir" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
        -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_BMP=ON \
        -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
        -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
    write_pc SDL2_image "$(version_of "$dir")" sdl2 SDL2_image
    stamp sdl2_image
}

build_sdl2_ttf() {
    built sdl2_ttf && return
    local dir
    dir=$(fetch libsdl2-ttf)
    cmake_build sdl2_ttf "$dir" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
        -DSDL2TTF_HARFBUZZ=OFF
    # Static: FreeType is linked with it, so it is required outright rather than privately.
    write_pc SDL2_ttf "$(version_of "$dir")" "sdl2 freetype2" SDL2_ttf
    stamp sdl2_ttf
}

build_box2d() {
    built box2d && return
    local dir
    dir=$(fetch box2d)
    cmake_build box2d "$dir" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
        -DBOX2D_BUILD_DOCS=OFF
    stamp box2d
}

build_sqlite() {
    built sqlite && return
    local dir
    dir=$(fetch sqlite3)
    local bdir="$prefix/obj/sqlite"
    mkdir -p "$bdir"
    # The source package is the full tree; its amalgamation is generated with the host's tclsh.
    if [[ ! -f $bdir/sqlite3.c ]]; then
        (cd "$bdir" && "$dir/configure" >/dev/null && make sqlite3.c >&2)
    fi
    emcc -Os -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -c "$bdir/sqlite3.c" -o "$bdir/sqlite3.o"
    rm -f "$prefix/lib/libsqlite3.a"
    emar rcs "$prefix/lib/libsqlite3.a" "$bdir/sqlite3.o"
    cp "$bdir/sqlite3.h" "$bdir/sqlite3ext.h" "$prefix/include/"
    stamp sqlite
}

build_nettle() {
    built nettle && return
    local dir
    dir=$(fetch nettle)
    local bdir="$prefix/obj/nettle"
    mkdir -p "$bdir"
    # Only the symmetric part (libnettle) is used; no GMP, so no libhogweed. The patched source
    # looks newer than its generated config.h.in: autoheader is not run again (nor needed).
    (cd "$bdir" && emconfigure "$dir/configure" --host=wasm32-unknown-emscripten \
        --prefix="$prefix" --disable-shared --enable-static --disable-assembler \
        --disable-openssl --disable-documentation --disable-public-key \
        --disable-fat CFLAGS=-Os >&2 &&
        emmake make -j"$jobs" AUTOHEADER=: libnettle.a >&2 &&
        emmake make AUTOHEADER=: install-headers install-static install-pkgconfig >&2) || return 1
    stamp nettle
}

# The player key's signatures (Ed25519) in the page are libsodium's, as on the desktop: one
# implementation, so a key file signs alike on both. Plain C (no assembly, no threads); its
# random bytes come from the browser's crypto.getRandomValues through emscripten's getentropy.
build_sodium() {
    built sodium && return
    local dir
    dir=$(fetch libsodium)
    local bdir="$prefix/obj/sodium"
    mkdir -p "$bdir"
    # Debian's source keeps no generated configure script: autoreconf makes it.
    [[ -x $dir/configure ]] || (cd "$dir" && autoreconf -fi >&2)
    (cd "$bdir" && emconfigure "$dir/configure" --host=wasm32-unknown-emscripten \
        --prefix="$prefix" --disable-shared --enable-static --disable-asm --disable-ssp \
        --without-pthreads --enable-minimal CFLAGS=-Os >&2 &&
        emmake make -j"$jobs" >&2 && emmake make install >&2) || return 1
    stamp sodium
}

# The Ogg Vorbis decoder the music needs is one header of Debian's libstb-dev, as on the desktop.
build_stb() {
    built stb && return
    local vorbis=/usr/include/stb/stb_vorbis.h
    [[ -f $vorbis ]] || { say "needs libstb-dev"; exit 1; }
    mkdir -p "$prefix/include/stb"
    cp "$vorbis" "$prefix/include/stb/"
    stamp stb
}

# With names (sdl2 freetype sdl2_image sdl2_ttf box2d sqlite nettle sodium, plus headers, stb) only those
# are built; SDL2_image and SDL2_ttf need SDL2 (and FreeType) first.
libs=("$@")
[[ ${#libs[@]} -gt 0 ]] || libs=(headers stb sdl2 freetype sdl2_image sdl2_ttf box2d sqlite nettle sodium)
for lib in "${libs[@]}"; do
    "build_$lib"
done
say "${libs[*]}: in $prefix"
