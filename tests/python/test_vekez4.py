"""The Python module against the C library called directly, against the
bit-at-a-time references, against published check values and against the
codewords it builds."""

import array
import ctypes
import os
import random
import shutil
import subprocess
import sys

import numpy as np
import pytest

import reference as ref
import vekez4
from vekez4 import _bits, _native

CHECK = b"123456789"
FIXED_FN = {"crc16": vekez4.crc16, "crc24a": vekez4.crc24a, "crc24b": vekez4.crc24b, "crc24c": vekez4.crc24c}
BITS_FN = {"crc16": vekez4.crc16_bits, "crc24a": vekez4.crc24a_bits, "crc24b": vekez4.crc24b_bits,
           "crc24c": vekez4.crc24c_bits}
C_NAME = {"crc16": "CRC16", "crc24a": "CRC24a", "crc24b": "CRC24b", "crc24c": "CRC24c"}
# Polynomials on every front-end path: built in, and ones that need a record.
POLYS = [0x11023, 0x11021, 0x18BB7, 0x1864CFB, 0x104C11DB7, 0x107, 0x18005, 0x15D6DCB, 0x1000000AF, 0x11EDC6F41]
# Lengths at the seams of the C paths (16/17 bytes, 128/129, 175/176 ...) and beyond.
LENGTHS = [1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 127, 128, 129, 175, 176, 255, 256, 257, 1000, 4099]


@pytest.fixture(scope="module")
def clib():
    """The same library file, called through ctypes without the module."""
    lib = ctypes.CDLL(vekez4.library_path())
    return lib


def c_fixed(clib, name, data):
    out = ctypes.c_uint32()
    st = getattr(clib, "veks%s_8u" % C_NAME[name])(data, ctypes.c_int32(len(data)), ctypes.byref(out))
    assert st == 0
    return out.value


def c_generic(clib, data, poly, init):
    rec = _native.OptPoly()
    assert clib.veksGenCRCOptPoly_8u(ctypes.c_uint64(poly), ctypes.byref(rec)) == 0
    out = ctypes.c_uint32()
    st = clib.veksCRC_8u(data, ctypes.c_int32(len(data)), ctypes.c_uint64(poly), ctypes.byref(rec),
                         ctypes.c_uint32(init), ctypes.byref(out))
    assert st == 0
    return out.value


def c_window(clib, name, src, src_off, dst, dst_off, bit_len):
    s = ctypes.create_string_buffer(bytes(src), len(src))
    d = ctypes.create_string_buffer(bytes(dst), len(dst))
    st = getattr(clib, "veks%s_1u" % C_NAME[name])(s, ctypes.c_int32(src_off), d, ctypes.c_int32(dst_off),
                                                    ctypes.c_int32(bit_len))
    assert st == 0
    return d.raw


# ---------------------------------------------------------------------------
# Published check values of "123456789" (non-reflected CRCs; the library
# applies no final XOR, so xorout is applied here).

@pytest.mark.parametrize("name,poly,init,xorout,check", [
    ("CRC-32/MPEG-2", 0x104C11DB7, 0xFFFFFFFF, 0, 0x0376E6E7),
    ("CRC-32/BZIP2", 0x104C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, 0xFC891918),
    ("CRC-32/POSIX", 0x104C11DB7, 0, 0xFFFFFFFF, 0x765E7680),
    ("CRC-32/XFER", 0x1000000AF, 0, 0, 0xBD0BE338),
    ("CRC-24/LTE-A", 0x1864CFB, 0, 0, 0xCDE703),
    ("CRC-24/LTE-B", 0x1800063, 0, 0, 0x23EF52),
    ("CRC-24/OPENPGP", 0x1864CFB, 0xB704CE, 0, 0x21CF02),
    ("CRC-24/FLEXRAY-A", 0x15D6DCB, 0xFEDCBA, 0, 0x7979BD),
    ("CRC-16/IBM-3740", 0x11021, 0xFFFF, 0, 0x29B1),
    ("CRC-16/XMODEM", 0x11021, 0, 0, 0x31C3),
    ("CRC-16/GENIBUS", 0x11021, 0xFFFF, 0xFFFF, 0xD64E),
    ("CRC-16/T10-DIF", 0x18BB7, 0, 0, 0xD0DB),
    ("CRC-16/UMTS", 0x18005, 0, 0, 0xFEE8),
    ("CRC-16/CMS", 0x18005, 0xFFFF, 0, 0xAEE7),
    ("CRC-8/SMBUS", 0x107, 0, 0, 0xF4),
    ("CRC-8/I-432-1", 0x107, 0, 0x55, 0xA1),
])
def test_catalogue_check_values(name, poly, init, xorout, check):
    assert vekez4.crc(CHECK, poly, init) ^ xorout == check, name
    assert vekez4.CRC(poly, init).update(CHECK[:4]).update(b"").update(CHECK[4:]).value ^ xorout == check


def test_fixed_check_values():
    assert [FIXED_FN[n](CHECK) for n in FIXED_FN] == [0x9867, 0xCDE703, 0x23EF52, 0xF48279]
    assert [vekez4.CRC(n).update(CHECK).value for n in FIXED_FN] == [0x9867, 0xCDE703, 0x23EF52, 0xF48279]


# ---------------------------------------------------------------------------
# Against the C library and the reference.

def test_fixed_and_generic_match_c_and_reference(clib):
    rng = random.Random(1)
    for n in LENGTHS:
        data = rng.randbytes(n)
        for name, fn in FIXED_FN.items():
            assert fn(data) == c_fixed(clib, name, data) == ref.crc_bytes(data, vekez4.FIXED[name][0]), (name, n)
        for poly in POLYS:
            d = poly.bit_length() - 1
            for init in (0, (1 << d) - 1, rng.getrandbits(d)):
                got = vekez4.crc(data, poly, init)
                assert got == c_generic(clib, data, poly, init), (hex(poly), n, init)
                if n <= 257:
                    assert got == ref.crc_bytes(data, poly, init), (hex(poly), n, init)


def test_init_bits_above_the_degree_are_ignored():
    for data in (b"", CHECK):
        assert vekez4.crc(data, 0x11021, 0xABCD0000 | 0xFFFF) == vekez4.crc(data, 0x11021, 0xFFFF)
        assert vekez4.CRC(0x107, 0x1FF).update(data).value == vekez4.crc(data, 0x107, 0xFF)


def test_codewords_check_to_zero():
    # A message followed by its CRC (most significant byte first) has remainder 0.
    rng = random.Random(2)
    for n in (1, 16, 17, 200, 3000):
        data = rng.randbytes(n)
        for name, fn in FIXED_FN.items():
            width = vekez4.FIXED[name][1] // 8
            assert fn(data + fn(data).to_bytes(width, "big")) == 0
        for poly in POLYS:
            s = vekez4.CRC(poly).update(data)
            assert vekez4.crc(data + s.digest(), poly) == 0


def test_long_data_is_fed_in_pieces(monkeypatch):
    # Data longer than one C call takes (2**31 - 1 bytes) goes in pieces that
    # chain through init; a small piece size makes every split happen here.
    rng = random.Random(3)
    data = rng.randbytes(1000)
    whole = {name: fn(data) for name, fn in FIXED_FN.items()}
    gen = {(p, i): vekez4.crc(data, p, i) for p in POLYS for i in (0, 0x5A5A5A5A)}
    for piece in (1, 7, 16, 999):
        monkeypatch.setattr(vekez4, "_CHUNK", piece)
        assert {name: fn(data) for name, fn in FIXED_FN.items()} == whole
        assert {(p, i): vekez4.crc(data, p, i) for p in POLYS for i in (0, 0x5A5A5A5A)} == gen


def test_streaming_equals_one_call():
    rng = random.Random(4)
    data = rng.randbytes(5000)
    for poly in ["crc16", "crc24a", "crc24b", "crc24c"] + POLYS:
        p = vekez4.FIXED[poly][0] if isinstance(poly, str) else poly
        init = 0 if isinstance(poly, str) else rng.getrandbits(p.bit_length() - 1)
        whole = vekez4.crc(data, p, init)
        cuts = sorted(rng.randrange(len(data) + 1) for _ in range(12)) + [0, 0, len(data)]
        cuts.sort()
        s = vekez4.CRC(poly, init)
        for a, b in zip([0] + cuts, cuts + [len(data)]):
            s.update(data[a:b])  # includes empty pieces
        assert s.value == whole, poly
        t = s.copy().update(b"more")
        assert s.value == whole and t.value == vekez4.crc(data + b"more", p, init)
        assert int.from_bytes(s.digest(), "big") == whole
    assert vekez4.CRC(0x104C11DB7).value == 0
    assert vekez4.CRC(0x104C11DB7, 0x1234).update(b"").value == 0x1234


def test_empty_data():
    assert [fn(b"") for fn in FIXED_FN.values()] == [0, 0, 0, 0]
    assert vekez4.crc(bytearray(), 0x104C11DB7, 0xFFFFFFFF) == 0xFFFFFFFF
    assert vekez4.crc(np.zeros(0, np.uint8), 0x18BB7) == 0


# ---------------------------------------------------------------------------
# Buffers.

def test_every_buffer_kind_gives_the_crc_of_its_bytes():
    rng = np.random.default_rng(5)
    a = rng.integers(0, 2**32, size=(37, 11), dtype=np.uint32)
    cases = [
        bytes(a.tobytes()), bytearray(a.tobytes()), memoryview(a.tobytes())[3:-5],
        array.array("I", a.ravel().tolist()), a, a[3:9], a[:, 2:7], a[::3], a.T, np.asfortranarray(a),
        a.view(np.uint8)[5, 1::2], np.frombuffer(a.tobytes(), np.uint8),  # read-only
    ]
    for obj in cases:
        expected = ref.crc_bytes(memoryview(obj).tobytes(), 0x1864CFB)
        assert vekez4.crc24a(obj) == expected
        assert vekez4.crc(obj, 0x1864CFB) == expected
        assert vekez4.CRC("crc24a").update(obj).value == expected
    with pytest.raises(TypeError):
        vekez4.crc16("123456789")
    with pytest.raises(TypeError):
        vekez4.crc(None, 0x11021)


# ---------------------------------------------------------------------------
# Bit windows.

def test_bit_windows_match_c_and_reference(clib):
    rng = random.Random(6)
    for n in [1, 2, 3, 16, 17, 31, 32, 33, 128, 129, 175, 176, 300]:
        src = rng.randbytes(n + 2)
        for _ in range(6):
            s_off = rng.randrange(8)
            bit_len = 8 * (n - 1) + rng.randrange(1, 9)
            d_off = rng.randrange(8)
            dst = rng.randbytes(5)
            for name, fn in BITS_FN.items():
                expected = ref.crc_bytes(ref.window_bytes(src, bit_len, s_off), vekez4.FIXED[name][0])
                assert fn(src, bit_len, s_off) == expected, (name, n, s_off, bit_len)
                mine = bytearray(dst)
                assert fn(src, bit_len, s_off, dst=mine, dst_bit_offset=d_off) == expected
                assert bytes(mine) == c_window(clib, name, src, s_off, dst, d_off, bit_len)


def test_bit_window_offsets_beyond_a_byte_mean_positions():
    # Any offset names a position: whole bytes before the window or the field
    # are stepped over, and the bits outside the window count as zeros.
    rng = random.Random(7)
    src = rng.randbytes(40)
    for s_off, bit_len in [(8, 20), (9, 20), (13, 200), (100, 317), (30, 31), (30, 30), (50, 10)]:
        for name, fn in BITS_FN.items():
            expected = ref.crc_bytes(ref.window_bytes(src, bit_len, s_off), vekez4.FIXED[name][0])
            assert fn(src, bit_len, s_off) == expected, (name, s_off, bit_len)
    for d_off in (8, 13, 29):
        dst = bytearray(8)
        v = vekez4.crc24c_bits(src, 100, 3, dst=dst, dst_bit_offset=d_off)
        assert int.from_bytes(dst, "little") == v << d_off


def test_bit_window_attaches_in_place():
    # 0x31 0x32 0x03 with the window ending at position 20: the field goes
    # right behind it, the window's bits in byte 2 survive.
    buf = bytearray([0x31, 0x32, 0x03, 0x00, 0x00])
    assert vekez4.crc16_bits(buf, 20, dst=buf, dst_bit_offset=20) == 0xA7A5
    assert bytes(buf) == bytes([0x31, 0x32, 0x53, 0x7A, 0x0A])
    # The check string: value returned, field stored little-endian.
    dst = bytearray(b"\x00\x00\x00\xEE")
    assert vekez4.crc24a_bits(CHECK, 72, dst=dst) == 0xCDE703
    assert dst == bytearray(b"\x03\xE7\xCD\xEE")


def test_bit_window_errors():
    with pytest.raises(vekez4.VekStatusBadLength):
        vekez4.crc16_bits(CHECK, 0)
    with pytest.raises(vekez4.VekStatusBadBitOffset):
        vekez4.crc24a_bits(CHECK, 8, -1)
    with pytest.raises(vekez4.VekStatusBadBitOffset):
        vekez4.crc24a_bits(CHECK, 8, dst=bytearray(4), dst_bit_offset=-1)
    with pytest.raises(ValueError, match="source bytes"):
        vekez4.crc24b_bits(CHECK, 73)
    with pytest.raises(ValueError, match="destination bytes"):
        vekez4.crc24b_bits(CHECK, 72, dst=bytearray(3), dst_bit_offset=1)
    with pytest.raises(ValueError, match="destination bytes"):
        vekez4.crc16_bits(CHECK, 72, dst=bytearray(2), dst_bit_offset=8)
    with pytest.raises(ValueError):
        vekez4.crc16_bits(CHECK, 2**31)
    with pytest.raises(BufferError):
        vekez4.crc16_bits(CHECK, 72, dst=b"\x00\x00\x00")  # read-only
    dst = np.zeros(8, np.uint8)
    with pytest.raises(BufferError):
        vekez4.crc16_bits(CHECK, 72, dst=dst[::2])  # written in place: no copy can stand in


# ---------------------------------------------------------------------------
# Statuses and arguments.

def test_statuses_raise_their_classes():
    for poly in (0x1F, 0x3FFFF, 0x1FFFFFFFFF, 0, 1):
        with pytest.raises(vekez4.VekStatusBadPolyDegree) as e:
            vekez4.crc(CHECK, poly)
        assert e.value.status == -228 and isinstance(e.value, vekez4.VekError)
        with pytest.raises(vekez4.VekStatusBadPolyDegree):
            vekez4.crc(b"", poly)
        with pytest.raises(vekez4.VekStatusBadPolyDegree):
            vekez4.CRC(poly)
    classes = {-5: vekez4.VekStatusPolyMismatch, -6: vekez4.VekStatusBadLength, -8: vekez4.VekStatusNullPointer,
               -32: vekez4.VekStatusBadBitOffset, -228: vekez4.VekStatusBadPolyDegree}
    for status, cls in classes.items():
        assert issubclass(cls, vekez4.VekError) and issubclass(cls, ValueError) and cls.status == status
        with pytest.raises(cls):
            _native.check(status, "call")
    with pytest.raises(vekez4.VekError) as e:
        _native.check(-99, "call")
    assert e.value.status == -99
    with pytest.warns(vekez4.VekStatusNoOptPolyWarning):
        _native.check(53, "call")


def test_a_record_for_another_polynomial_is_refused(clib):
    rec = vekez4._record(0x107)
    out = ctypes.c_uint32()
    st = clib.veksCRC_8u(CHECK, 9, ctypes.c_uint64(0x11D), ctypes.byref(rec), 0, ctypes.byref(out))
    with pytest.raises(vekez4.VekStatusPolyMismatch):
        _native.check(st, "veksCRC_8u")


def test_arguments_out_of_range():
    for bad in (-1, 2**64, 1.5, True, "0x11021"):
        with pytest.raises(ValueError):
            vekez4.crc(CHECK, bad)
    for bad in (-1, 2**32, 0.0):
        with pytest.raises(ValueError):
            vekez4.crc(CHECK, 0x11021, bad)
    with pytest.raises(ValueError, match="reflected"):
        vekez4.CRC("CRC-32")  # zlib's, reflected
    assert vekez4.CRC("crc32").update(CHECK).value == 0x0376E6E7  # vekcrc's name of CRC-32/MPEG-2


def test_version():
    v = vekez4.version()
    assert (v.major, v.minor, v.update) == (2026, 0, 0) and v.version.startswith("2026.0.0")


# ---------------------------------------------------------------------------
# TS 38.212 CRC attachment over bit arrays.

BLOCK_LENGTHS = [0, 1, 2, 7, 8, 9, 12, 19, 24, 100, 164, 1000, 3824, 8424]


def test_parity_bits_are_the_division_remainder():
    rng = np.random.default_rng(8)
    for name, (g, length) in vekez4.TS38212.items():
        for a_len in BLOCK_LENGTHS:
            bits = rng.integers(0, 2, a_len, dtype=np.uint8)
            p = vekez4.parity_bits(bits, name)
            assert p.dtype == np.uint8 and p.shape == (length,)
            r = ref.remainder_bits(bits.tolist(), g)
            assert p.tolist() == [(r >> (length - 1 - i)) & 1 for i in range(length)], (name, a_len)


def test_parity_bits_of_the_check_string():
    bits = np.unpackbits(np.frombuffer(CHECK, np.uint8))
    for name, value in (("gCRC24A", 0xCDE703), ("gcrc24b", 0x23EF52), ("GCRC24C", 0xF48279), ("gCRC16", 0x31C3)):
        assert int("".join(map(str, vekez4.parity_bits(bits, name))), 2) == value


def test_attached_blocks_check_and_a_flipped_bit_does_not():
    rng = np.random.default_rng(9)
    for name, (_, length) in vekez4.TS38212.items():
        for a_len in (1, 9, 100, 1001):
            bits = rng.integers(0, 2, a_len).astype(np.int64)
            cw = vekez4.attach_crc(bits, name)
            assert cw.dtype == bits.dtype and cw.shape == (a_len + length,)
            assert (cw[:a_len] == bits).all()
            assert vekez4.check_crc(cw, name) is True
            assert vekez4.parity_bits(cw, name).sum() == 0
            for i in rng.choice(a_len + length, size=min(8, a_len + length), replace=False):
                bad = cw.copy()
                bad[i] ^= 1
                assert vekez4.check_crc(bad, name) is False


def test_blocks_per_row_and_other_inputs():
    rng = np.random.default_rng(10)
    blocks = rng.integers(0, 2, (6, 77)).astype(bool)
    p = vekez4.parity_bits(blocks, "gCRC24B")
    assert p.shape == (6, 24)
    for row, pr in zip(blocks, p):
        assert (vekez4.parity_bits(row, "gCRC24B") == pr).all()
        assert (vekez4.parity_bits(row.tolist(), "gCRC24B") == pr).all()
    cw = vekez4.attach_crc(blocks, "gCRC24B")
    assert cw.dtype == bool and cw.shape == (6, 101)
    assert vekez4.check_crc(cw, "gCRC24B").tolist() == [True] * 6
    cw[2, 5] ^= True
    assert vekez4.check_crc(cw, "gCRC24B").tolist() == [True, True, False, True, True, True]
    for bad in (np.array([0, 1, 2]), np.array([0.0, 1.0]), np.zeros((2, 2, 2), np.uint8)):
        with pytest.raises(ValueError):
            vekez4.parity_bits(bad, "gCRC24A")
    with pytest.raises(ValueError, match="unknown"):
        vekez4.parity_bits([1, 0], "gCRC24D")


def test_bit_arrays_without_numpy(monkeypatch):
    rng = np.random.default_rng(11)
    bits = rng.integers(0, 2, 93)
    expected = {name: vekez4.attach_crc(bits, name).tolist() for name in vekez4.TS38212}
    monkeypatch.setattr(_bits, "_np", None)
    for name in vekez4.TS38212:
        cw = vekez4.attach_crc(bits.tolist(), name)
        assert cw == expected[name]
        assert vekez4.check_crc(cw, name) is True
        assert vekez4.parity_bits([], name) == [0] * vekez4.TS38212[name][1]
    with pytest.raises(ValueError):
        vekez4.parity_bits([0, 3], "gCRC6")


# ---------------------------------------------------------------------------
# Finding the library: the package's own directory, then the installed
# directory named by _install.py; an explicit choice that fails does not fall
# through.  Each case in a fresh interpreter.

def _probe(tmp_path, env_lib=None):
    env = {k: v for k, v in os.environ.items() if k != "VEKEZ4_LIBRARY"}
    if env_lib is not None:
        env["VEKEZ4_LIBRARY"] = env_lib
    env["PYTHONPATH"] = str(tmp_path / "site")
    return subprocess.run([sys.executable, "-c", "import vekez4; print(vekez4.library_path()); "
                           "assert vekez4.crc24c(b'123456789') == 0xf48279"],
                          cwd=tmp_path, env=env, capture_output=True, text=True)


def test_imports_and_runs_without_the_companion(tmp_path):
    """The module's own functions need only the module: with no vekany beside
    it nor on the loader's path, the import and they work, and the first use
    of a companion call says what is missing."""
    lib = os.path.realpath(vekez4.library_path())
    site = tmp_path / "site"
    shutil.copytree(os.path.dirname(vekez4.__file__), site / "vekez4",
                    ignore=shutil.ignore_patterns("__pycache__", "_install.py", "libvekany*"))
    for f in ("libvekez4.so.2026", "libvekcore.so.2026"):
        shutil.copy(os.path.join(os.path.dirname(lib), f), site / "vekez4" / f)
    env = {k: v for k, v in os.environ.items() if k not in ("VEKEZ4_LIBRARY", "VEKANY_LIBRARY", "LD_LIBRARY_PATH")}
    env["PYTHONPATH"] = str(site)
    script = """if True:
        import vekez4
        assert vekez4.crc24c(b"123456789") == 0xf48279
        assert vekez4.crc(b"123456789", 0x104C11DB7, init=0xFFFFFFFF) == 0x0376E6E7
        assert vekez4.CRC(0x11021).update(b"1234").update(b"56789").value == 0x31C3
        assert vekez4.crc16_bits(b"123456789", 72) == vekez4.crc16(b"123456789")
        for use in (lambda: vekez4.Crc("CRC-32/ISO-HDLC"), lambda: vekez4.Crc(width=16, poly=0x1021),
                    lambda: vekez4.CATALOGUE, lambda: vekez4.crc(b"1", "CRC-32/BZIP2"), vekez4.names):
            try:
                use()
            except OSError as e:
                assert "companion library vekany was not found" in str(e), e
            else:
                raise AssertionError("no error without the companion")
        print("ok")
    """
    r = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=env, capture_output=True, text=True)
    assert r.returncode == 0 and r.stdout.strip() == "ok", r.stderr


def test_library_search_order(tmp_path):
    lib = os.path.realpath(vekez4.library_path())
    pkg = tmp_path / "site" / "vekez4"
    shutil.copytree(os.path.dirname(vekez4.__file__), pkg, ignore=shutil.ignore_patterns("__pycache__", "_install.py"))
    libdir = tmp_path / "lib"
    libdir.mkdir()
    # The companion library, which the catalogue comes from, lies beside the library.
    for f in ("libvekez4.so.2026", "libvekcore.so.2026", "libvekany.so.2026"):
        shutil.copy(os.path.join(os.path.dirname(lib), f), libdir / f)
    (pkg / "_install.py").write_text('LIBDIR = "../../lib"\n')
    r = _probe(tmp_path)
    assert r.returncode == 0 and r.stdout.strip() == str(libdir / "libvekez4.so.2026"), r.stderr
    for f in ("libvekez4.so.2026", "libvekcore.so.2026", "libvekany.so.2026"):
        shutil.copy(libdir / f, pkg / f)
    r = _probe(tmp_path)
    assert r.returncode == 0 and r.stdout.strip() == str(pkg / "libvekez4.so.2026"), r.stderr
    r = _probe(tmp_path, env_lib=lib)
    assert r.returncode == 0 and r.stdout.strip() == lib, r.stderr
    r = _probe(tmp_path, env_lib=str(tmp_path / "missing.so"))
    assert r.returncode != 0 and "missing.so" in r.stderr
