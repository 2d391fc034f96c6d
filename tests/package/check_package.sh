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
PYTHONDIR=${PYTHONDIR:-lib/python3/dist-packages}  # the default for a prefix other than /usr and /usr/local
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
         "$LIBDIR/pkgconfig/vekez4.pc" "$PYTHONDIR/vekez4/__init__.py" "$PYTHONDIR/vekez4/_install.py" \
         "$PYTHONDIR/vekez4/catalogue.def" "$PYTHONDIR/vekez4/libvekez4batch.so" "$INCLUDEDIR/vekez4_combine.h"; do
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
out=$("$PYTHON" -s -B -c 'import sys; sys.path.insert(0, sys.argv[1]); import vekez4, numpy
print(vekez4.library_path(), hex(vekez4.crc24a(b"123456789")), vekez4._native.batch()._name,
      vekez4.crc_rows(numpy.zeros((2, 3), numpy.uint8), "crc24a").tolist())' "$p/$PYTHONDIR") || fail "installed Python module"
[ "$out" = "$p/$LIBDIR/libvekez4.so.2026 0xcde703 $p/$PYTHONDIR/vekez4/libvekez4batch.so [0, 0]" ] ||
  fail "installed Python module: $out"

# With the prefixes /usr and /usr/local the module lands where Debian's Python
# looks (DESTDIR keeps the system untouched).
for prefix in /usr /usr/local; do
  "$CMAKE" -E env DESTDIR="$tmp/dest" "$CMAKE" --install "$build" --prefix "$prefix" >/dev/null
  init=$(cd "$tmp/dest$prefix" && find lib -path '*/vekez4/__init__.py')
  [ -n "$init" ] || fail "no Python module under $prefix"
  dir=$prefix/${init%/vekez4/__init__.py}
  /usr/bin/python3 -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$dir" ||
    fail "$prefix: the module went to $dir, which Debian's Python does not read"
  rm -rf "$tmp/dest"
done

# pip install ./python inside a virtual environment, offline, with Debian's
# setuptools and wheel (README's commands), the library's directory given at
# the build: the installed module finds it and its batch helper.
cp -r "$src/python" "$tmp/pysrc"
"$PYTHON" -m venv --system-site-packages "$tmp/venv" || fail "python3 -m venv (package python3-venv)"
VEKEZ4_LIBDIR=$p/$LIBDIR "$tmp/venv/bin/pip" install -q --no-build-isolation --no-index "$tmp/pysrc" \
  >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "pip install ./python"; }
out=$(cd / && "$tmp/venv/bin/python" -B -c 'import vekez4
print(vekez4.__file__, vekez4.library_path(), hex(vekez4.crc(b"123456789", "crc32")), vekez4._native.batch() is not None)') ||
  fail "the pip-installed module"
[[ $out == "$tmp/venv/"*" $p/$LIBDIR/libvekez4.so.2026 0x376e6e7 True" ]] || fail "the pip-installed module: $out"

# Without GoogleTest the tests switch off with a message; the library and the
# tool are still configured.
"$CMAKE" -S "$src" -B "$tmp/nogtest" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DVEK_BENCH=OFF \
  -DCMAKE_C_COMPILER="$CC" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "configuring without GoogleTest"; }
grep -q "GoogleTest not found (Debian: libgtest-dev): the tests are not built" "$tmp/log" ||
  fail "no message without GoogleTest: $(cat "$tmp/log")"
[ ! -e "$tmp/nogtest/tests" ] || fail "tests configured without GoogleTest"

# A project that adds the sources with add_subdirectory gets no tests or benchmarks.
"$CMAKE" -S "$src/tests/package/subproject" -B "$tmp/subproject" -DVEKEZ4_SOURCE_DIR="$src" \
  -DCMAKE_C_COMPILER="$CC" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "add_subdirectory project"; }
echo "package ok"
