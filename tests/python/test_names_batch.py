"""Names shared with vekcrc, combine, the batch calls over 2-D arrays, errors
that say what is wrong, and calls over 2^31 bytes on a real file mapping."""

import mmap
import os
import random
import subprocess

import numpy as np
import pytest

import reference as ref
import vekez4
from vekez4 import _native

CHECK = b"123456789"
HERE = os.path.dirname(os.path.abspath(__file__))


def test_every_catalogue_entry_gives_its_check_value():
    assert len(vekez4.CATALOGUE) >= 50
    for p in vekez4.CATALOGUE:
        msg = CHECK + (bytes([9]) if p.length_suffix else b"")
        assert ref.crc_bytes(msg, p.poly, p.init) ^ p.xorout == p.check, p.name
        for name in (p.name,) + p.aliases:
            for spelling in (name, name.lower(), name.upper()):
                assert vekez4.crc(CHECK, spelling) == p.check, spelling
                assert vekez4.CRC(spelling).update(CHECK).value == p.check, spelling


def test_the_names_of_the_tool_are_the_names_of_the_module():
    tool = os.environ.get("VEKCRC")
    if not tool:
        pytest.skip("VEKCRC names no tool")
    listed = subprocess.run([tool, "--help"], capture_output=True, text=True, check=True).stdout
    rows = [line[2:].split(", ") for line in listed.splitlines() if line.startswith("  ") and
            not line.startswith("   ") and not line.startswith("  -") and "width=" in
            listed.splitlines()[listed.splitlines().index(line) + 1]]
    tool_names = {n.upper() for r in rows for n in r}
    assert tool_names == {n.upper() for n in vekez4.names()} | {"CKSUM"}
    for p in vekez4.CATALOGUE:
        out = subprocess.run([tool, "--tag", "-a", p.name.lower()], input=CHECK, capture_output=True,
                             check=True).stdout.decode()
        assert out == "%s (-) = %0*x\n" % (p.name, (p.width + 3) // 4, p.check)


def test_one_crc_many_spellings():
    # The catalogue's gCRC24A and gCRC16 are models of their own now (same
    # parameters, the standard's names), not aliases of CRC-24/LTE-A and
    # CRC-16/XMODEM.
    for n in ("crc24a", "CRC24A", "CRC-24/LTE-A", "crc-24/lte-a"):
        assert vekez4.lookup(n).name == "CRC-24/LTE-A"
        assert vekez4.crc(CHECK, n) == 0xCDE703
    for n in ("gCRC24A", "gcrc24a"):
        assert vekez4.lookup(n).name == "gCRC24A" and vekez4.crc(CHECK, n) == 0xCDE703
    assert vekez4.lookup("gCRC16").name == "gCRC16" and vekez4.crc(CHECK, "gCRC16") == vekez4.crc(CHECK, "XMODEM")
    bits = np.unpackbits(np.frombuffer(CHECK, np.uint8))
    for n in ("gCRC24A", "crc24a", "CRC-24/LTE-A"):
        assert (vekez4.parity_bits(bits, n) == vekez4.parity_bits(bits, "gCRC24A")).all()
    with pytest.raises(ValueError, match="preset"):
        vekez4.parity_bits(bits, "CRC-32/BZIP2")
    with pytest.raises(ValueError, match="reflected"):
        vekez4.crc(CHECK, "crc-32c")
    with pytest.raises(ValueError, match="unknown CRC 'CRC-99'"):
        vekez4.crc(CHECK, "CRC-99")


def test_cksum_as_coreutils_prints_it():
    rng = random.Random(5)
    for n in (0, 1, 255, 256, 65536, 100003):
        data = rng.randbytes(n)
        want = subprocess.run(["cksum"], input=data, capture_output=True, check=True).stdout.split()
        assert vekez4.crc(data, "cksum") == int(want[0]) and int(want[1]) == n
        s = vekez4.CRC("cksum")
        for k in range(0, n, 777):
            s.update(data[k:k + 777])
        assert s.value == int(want[0]) and s.length == n


def test_errors_say_what_is_wrong():
    cases = [(0x04C11DB7, "degree 26.*leading term\\? try 0x104C11DB7"), (0x8005, "leading term\\? try 0x18005"),
             (0xEDB88320, "reflected form of 0x104C11DB7"), (0x1F, "degree 4, not 8, 16, 24 or 32"),
             (0x1FFFFFFFFF, "degree 36")]
    for poly, pattern in cases:
        for call in (lambda: vekez4.crc(CHECK, poly), lambda: vekez4.CRC(poly),
                     lambda: vekez4.crc_rows(np.zeros((2, 3), np.uint8), poly)):
            with pytest.raises(vekez4.VekStatusBadPolyDegree, match=pattern) as e:
                call()
            assert e.value.status == -228


def test_combine_joins_pieces_computed_apart():
    rng = random.Random(6)
    data = rng.randbytes(3000)
    for poly in (0x107, 0x11021, 0x1864CFB, 0x104C11DB7, 0x1000000AF):
        for _ in range(30):
            a, b = sorted(rng.randrange(len(data) + 1) for _ in range(2))
            init = rng.getrandbits(32)
            ca, cb = vekez4.crc(data[:a], poly, init), vekez4.crc(data[a:b], poly, init)
            assert vekez4.combine(ca, cb, b - a, poly, init) == vekez4.crc(data[:b], poly, init)
    for name in ("CRC-32/BZIP2", "CRC-24/OPENPGP", "cksum", "gCRC11", "CRC-8/AUTOSAR", "CRC-16/GENIBUS"):
        cut = rng.randrange(len(data))
        left, right = vekez4.CRC(name).update(data[:cut]), vekez4.CRC(name).update(data[cut:])
        assert left.combine(right).value == vekez4.crc(data, name), name
        assert left.length == len(data)
    with pytest.raises(ValueError, match="one polynomial and preset"):
        vekez4.CRC("CRC-32/BZIP2").combine(vekez4.CRC("CRC-32/CKSUM"))
    # Lengths beyond any buffer, by the bit-serial reference's square-and-multiply.
    n = (1 << 40) + 3
    assert vekez4.xpow8n(n, 0x1864CFB) == pow_ref(8 * n, 0x1864CFB)


def pow_ref(e, poly):
    d = poly.bit_length() - 1
    r, base = 1, 2
    while e:
        if e & 1:
            r = mulmod_ref(r, base, poly, d)
        base = mulmod_ref(base, base, poly, d)
        e >>= 1
    return r


def mulmod_ref(a, b, poly, d):
    prod = 0
    for i in range(d):
        if (b >> i) & 1:
            prod ^= a << i
    for i in range(2 * d - 2, d - 1, -1):
        if (prod >> i) & 1:
            prod ^= poly << (i - d)
    return prod


def test_the_batch_helper_is_there():
    # CTest runs against the build, which has the helper: a silent fallback
    # to the Python loop would pass every other test.
    assert _native.batch() is not None


def test_crc_rows_equal_row_by_row_calls():
    rng = np.random.default_rng(12)
    for shape in ((1, 1), (7, 1056), (33, 17), (5, 4099)):
        a = rng.integers(0, 256, shape, dtype=np.uint8)
        for name in ("crc24a", "CRC-32/BZIP2", "cksum", "gCRC6", 0x107, 0x15D6DCB):
            got = vekez4.crc_rows(a, name)
            assert got.dtype == np.uint32 and got.shape == (shape[0],)
            assert got.tolist() == [vekez4.crc(row.tobytes(), name) for row in a], name
    # Any dtype: its bytes; non-contiguous arrays are copied; a preset given.
    w = rng.integers(0, 2**31, (4, 9), dtype=np.int64)
    assert vekez4.crc_rows(w, 0x104C11DB7, 7).tolist() == [vekez4.crc(r.tobytes(), 0x104C11DB7, 7) for r in w]
    t = rng.integers(0, 256, (10, 20), dtype=np.uint8)[:, ::2]
    assert vekez4.crc_rows(t, "crc16").tolist() == [vekez4.crc16(r.tobytes()) for r in t]


def test_empty_2d_inputs_give_empty_results_of_their_type():
    for shape in ((0, 5), (0, 0)):
        z = np.zeros(shape, np.uint8)
        r = vekez4.crc_rows(z, "crc24a")
        assert r.dtype == np.uint32 and r.shape == (0,)
        p = vekez4.parity_bits(z, "gCRC16")
        assert p.dtype == np.uint8 and p.shape == (0, 16)
        c = vekez4.check_crc(z, "gCRC16")
        assert c.dtype == bool and c.shape == (0,)
        a = vekez4.attach_crc(z.astype(bool), "gCRC16")
        assert a.dtype == bool and a.shape == (0, shape[1] + 16)
    z = np.zeros((3, 0), np.uint8)
    assert vekez4.crc_rows(z, "CRC-32/BZIP2").tolist() == [0] * 3 and vekez4.crc_rows(z, "crc32").tolist() == [
        0xFFFFFFFF] * 3
    assert vekez4.parity_bits(z, "gCRC16").shape == (3, 16) and not vekez4.parity_bits(z, "gCRC16").any()
    assert vekez4.check_crc(z, "gCRC16").tolist() == [True] * 3
    assert vekez4.attach_crc(z, "gCRC11").shape == (3, 11)
    with pytest.raises(ValueError, match="2-D"):
        vekez4.crc_rows(np.zeros(4, np.uint8), "crc24a")


def test_bit_batches_equal_row_by_row_and_reject_other_values():
    rng = np.random.default_rng(13)
    for nbits in (1, 7, 8, 9, 63, 64, 65, 8448):
        blocks = rng.integers(0, 2, (9, nbits), dtype=np.uint8)
        for name in vekez4.TS38212:
            got = vekez4.parity_bits(blocks, name)
            g, length = vekez4.TS38212[name]
            for row, p in zip(blocks, got):
                want = ref.remainder_bits(row.tolist(), g)
                assert int("".join(map(str, p)), 2) == want, (name, nbits)
    bad = rng.integers(0, 2, (4, 100), dtype=np.uint8)
    bad[3, 57] = 2
    with pytest.raises(ValueError, match="only 0 and 1"):
        vekez4.parity_bits(bad, "gCRC24A")


def test_calls_over_2_gib_on_a_real_mapping(tmp_path):
    # A sparse file of 2^31 + 4100 bytes with data at its start, across 2^31
    # and at its end, mapped: the C calls take at most 2^31 - 1 bytes, so the
    # module must feed this in pieces (its own piece size, not a test's).
    size = (1 << 31) + 4100
    path = tmp_path / "sparse"
    marks = {0: b"start", (1 << 31) - 3: b"across", size - 4: b"end!"}
    with open(path, "wb") as f:
        f.truncate(size)
        for at, text in marks.items():
            f.seek(at)
            f.write(text)
    with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
        view = memoryview(m)
        for name in ("crc24a", "CRC-32/BZIP2", "cksum"):
            p = vekez4.lookup(name)
            assert (vekez4.crc(view, name) if name != "crc24a" else vekez4.crc24a(view)) == \
                closed_form(marks, size, p), name
        s = vekez4.CRC("CRC-16/XMODEM").update(view)
        assert s.value == closed_form(marks, size, vekez4.lookup("CRC-16/XMODEM")) and s.length == size
        view.release()


def closed_form(marks, size, p):
    """The CRC by the reference: data bit by bit, zero runs as x^(8n) mod P."""
    d, reg, at = p.width, p.init, 0
    for where in sorted(marks):
        reg = mulmod_ref(reg, pow_ref(8 * (where - at), p.poly), p.poly, d)
        reg = ref.crc_bytes(marks[where], p.poly, reg)
        at = where + len(marks[where])
    reg = mulmod_ref(reg, pow_ref(8 * (size - at), p.poly), p.poly, d)
    if p.length_suffix:
        reg = ref.crc_bytes(size.to_bytes((size.bit_length() + 7) // 8, "little"), p.poly, reg)
    return reg ^ p.xorout
