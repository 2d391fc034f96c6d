#!/usr/bin/env bash
# check_package.sh SOURCE BUILD: installs BUILD to a temporary prefix other
# than the configured one, moves the tree, and uses it as an outsider would,
# with no environment pointing at it: the tool, an outside CMake project
# (find_package), an outside C program (pkg-config, cc), the Python module;
# links a program against the build tree; then configures a project that adds
# SOURCE with add_subdirectory.
# The install directories come in LIBDIR, BINDIR, INCLUDEDIR, MANDIR, PYTHONDIR,
# CMAKEDIR (relative to the prefix), the programs in CMAKE, CC, PYTHON.
set -euo pipefail
src=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset LD_LIBRARY_PATH VEKEZ4_LIBRARY PKG_CONFIG_PATH CMAKE_PREFIX_PATH PYTHONPATH
fail() { echo "FAIL: $*" >&2; exit 1; }

"$CMAKE" --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
p=$tmp/moved
cd "$tmp"

# Where things land: the libraries with their SONAME and development links.
for f in "$INCLUDEDIR/vekez4.h" "$BINDIR/vekcrc" \
         "$LIBDIR/libvekez4.so" "$LIBDIR/libvekez4.so.2026" "$LIBDIR/libvekez4.so.2026.0.0.1" \
         "$LIBDIR/libvekcore.so.2026" "$LIBDIR/libvekcore.so.2026.0.0.1" \
         "$CMAKEDIR/vekez4Config.cmake" "$CMAKEDIR/vekez4ConfigVersion.cmake" "$CMAKEDIR/vekez4Targets.cmake" \
         "$LIBDIR/pkgconfig/vekez4.pc" "$PYTHONDIR/vekez4/__init__.py" "$PYTHONDIR/vekez4/_install.py"; do
  [ -e "$p/$f" ] || fail "not installed: $f"
done
[ -L "$p/$LIBDIR/libvekez4.so.2026" ] || fail "libvekez4.so.2026 is no link"
if [ -e "$src/tools/vekcrc/vekcrc.1" ]; then
  [ -e "$p/$MANDIR/man1/vekcrc.1" ] || fail "man page not installed"
fi

# The tool finds both libraries by its RPATH.
out=$("$p/$BINDIR/vekcrc" -a crc24a < "$src/samples/check.txt") || fail "installed vekcrc does not run"
[[ $out == *cde703* ]] || fail "installed vekcrc printed: $out"

# An outside CMake project.
"$CMAKE" -S "$src/tests/package/consumer" -B "$tmp/consumer" -DCMAKE_PREFIX_PATH="$p" \
  -DCMAKE_C_COMPILER="$CC" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "find_package project does not configure"; }
"$CMAKE" --build "$tmp/consumer" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "find_package project does not build"; }
out=$("$tmp/consumer/consumer") || fail "find_package program: $out"
[[ $out == "2026.0.0"*" cde703" ]] || fail "find_package program printed: $out"

# An outside C program through pkg-config; its prefix follows the moved file.
export PKG_CONFIG_PATH=$p/$LIBDIR/pkgconfig
[ "$(pkg-config --modversion vekez4)" = 2026.0.0.1 ] || fail "pkg-config version"
[ "$(cd "$(pkg-config --variable=prefix vekez4)" && pwd -P)" = "$(cd "$p" && pwd -P)" ] || fail "pkg-config prefix"
pc_libdir=$(pkg-config --variable=libdir vekez4)
# shellcheck disable=SC2046
"$CC" -o "$tmp/pc_program" "$src/tests/package/consumer/main.c" $(pkg-config --cflags --libs vekez4) \
  -Wl,-rpath,"$pc_libdir" || fail "pkg-config program does not build"
out=$("$tmp/pc_program") || fail "pkg-config program: $out"
[[ $out == "2026.0.0"*" cde703" ]] || fail "pkg-config program printed: $out"
unset PKG_CONFIG_PATH

# A program linked against the build tree: libvekez4 there finds libvekcore too.
"$CC" -o "$tmp/build_program" "$src/tests/package/consumer/main.c" -I"$src/include" -L"$build" -lvekez4 \
  -Wl,-rpath,"$build" || fail "program against the build tree does not build"
out=$("$tmp/build_program") || fail "program against the build tree: $out"

# The installed Python module finds the installed library.
out=$("$PYTHON" -s -B -c 'import sys; sys.path.insert(0, sys.argv[1]); import vekez4
print(vekez4.library_path(), hex(vekez4.crc24a(b"123456789")))' "$p/$PYTHONDIR") || fail "installed Python module"
[ "$out" = "$p/$LIBDIR/libvekez4.so.2026 0xcde703" ] || fail "installed Python module: $out"

# A project that adds the sources with add_subdirectory gets no tests or benchmarks.
"$CMAKE" -S "$src/tests/package/subproject" -B "$tmp/subproject" -DVEKEZ4_SOURCE_DIR="$src" \
  -DCMAKE_C_COMPILER="$CC" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "add_subdirectory project"; }
echo "package ok"
