"""vekez4.Crc (every CRC of width 3 to 64 through the companion library) and
the bit-array functions for the six CRCs of TS 38.212, against bit-serial
references written here and against zlib and binascii."""

import binascii
import random
import zlib

import numpy as np
import pytest

import vekez4
import reference as ref

CHECK = b"123456789"


def ref_any(data, width, poly, init, refin, refout, xorout):
    """The catalogue's model one bit at a time (any width, either order)."""
    mask = (1 << width) - 1
    r = init
    for byte in bytes(data):
        for k in range(8):
            bit = (byte >> k) & 1 if refin else (byte >> (7 - k)) & 1
            top = (r >> (width - 1)) & 1
            r = (r << 1) & mask
            if top ^ bit:
                r ^= poly
    if refout:
        r = int(format(r, "0%db" % width)[::-1], 2)
    return r ^ xorout


def random_models(rng, per_width=1):
    for w in (3, 5, 7, 8, 11, 12, 16, 17, 24, 31, 32, 33, 40, 47, 63, 64):
        for refin, refout in ((False, False), (True, True), (False, True), (True, False)):
            for _ in range(per_width):
                m = (1 << w) - 1
                yield dict(width=w, poly=rng.getrandbits(w) | 1, init=rng.getrandbits(w) & m, refin=refin,
                           refout=refout, xorout=rng.getrandbits(w) & m)


def test_every_name_gives_its_check_value():
    for e in vekez4._any.ANY_CATALOGUE():
        name, primary, w, ri, ro, poly, init, xorout, check, _res = e
        if name.upper() == "CKSUM":  # the tool's and the module's cksum, with the length appended
            continue
        c = vekez4.Crc(name.lower())
        assert c(CHECK) == check == ref_any(CHECK, w, poly, init, ri, ro, xorout), name
        assert c.name == primary
    assert vekez4.Crc("crc32b")(CHECK) == 0xCBF43926 and vekez4.Crc("crc32b").name == "CRC-32/ISO-HDLC"
    assert vekez4.Crc("CRC24C").name == "CRC24C" and vekez4.Crc("crc16")(CHECK) == 0x9867
    assert len(vekez4.names()) > 190
    with pytest.raises(ValueError, match="appends the input's length"):
        vekez4.Crc("cksum")
    with pytest.raises(ValueError, match="unknown CRC"):
        vekez4.Crc("CRC-99/NONE")


def test_zlib_and_binascii():
    rng = random.Random(3)
    c = vekez4.Crc("CRC-32/ISO-HDLC")
    for n in (0, 1, 15, 16, 17, 100, 1056, 4096, 70001):
        data = rng.randbytes(n)
        assert c(data) == zlib.crc32(data) == binascii.crc32(data)
        s = c.copy().reset()
        for k in range(0, n, 333):
            s.update(data[k:k + 333])
        assert s.value == zlib.crc32(data) and s.length == n
        assert s.digest() == zlib.crc32(data).to_bytes(4, "big")


def test_one_shot_streaming_and_combine_against_the_reference():
    rng = random.Random(5)
    for m in random_models(rng):
        c = vekez4.Crc(**m)
        for n in (0, 1, 9, 16, 31, 64, 200):
            data = rng.randbytes(n)
            want = ref_any(data, **m)
            assert c(data) == want, (m, n)
            cut = rng.randrange(n + 1)
            s = vekez4.Crc(**m).update(data[:cut]).update(b"").update(data[cut:])
            assert s.value == want
            a, b = c(data[:cut]), c(data[cut:])
            assert c.combine(a, b, n - cut) == want
            # A running Crc joined with another, then continued.
            t = vekez4.Crc(**m).update(data[:cut])
            t.combine(vekez4.Crc(**m).update(data[cut:]))
            more = rng.randbytes(7)
            assert t.value == want and t.update(more).value == ref_any(data + more, **m)
            assert t.length == n + 7


def test_batch_rows_and_lists():
    rng = np.random.default_rng(7)
    for name in ("CRC-32/ISO-HDLC", "CRC-64/NVME", "CRC-16/ARC", "gCRC11", "CRC-12/UMTS"):
        c = vekez4.Crc(name)
        rows = rng.integers(0, 256, (37, 1056), dtype=np.uint8)
        got = c.batch(rows)
        assert got.dtype == np.uint64 and got.tolist() == [c(r.tobytes()) for r in rows]
        # A view with a stride (every other row, a column slice) is read in place.
        view = rows[::2, 5:900]
        assert c.batch(view).tolist() == [c(r.tobytes()) for r in view]
        wide = rows.view(np.uint32)  # rows of any dtype: their bytes
        assert c.batch(wide).tolist() == got.tolist()
        bufs = [rows[i, :i * 7].tobytes() for i in range(30)] + [bytearray(b"x"), memoryview(b"")]
        assert c.batch(bufs).tolist() == [c(b) for b in bufs]
        assert c.batch(np.zeros((0, 8), np.uint8)).shape == (0,)
        assert c.batch(np.zeros((3, 0), np.uint8)).tolist() == [c(b"")] * 3
        assert c.batch([]).tolist() == []
    with pytest.raises(ValueError, match="2-D"):
        vekez4.Crc("crc32b").batch(np.zeros(5, np.uint8))


def test_parameters_checked():
    with pytest.raises(ValueError, match="width"):
        vekez4.Crc(width=2, poly=1)
    with pytest.raises(ValueError, match="poly"):
        vekez4.Crc(width=16, poly=0x11021)
    with pytest.raises(ValueError, match="init"):
        vekez4.Crc(width=8, poly=7, init=256)
    with pytest.raises(ValueError, match="name or parameters"):
        vekez4.Crc("crc32b", width=32, poly=1)
    c = vekez4.Crc(width=32, poly=0x04C11DB7, init=0xFFFFFFFF, refin=True, xorout=0xFFFFFFFF)
    assert c.refout and c(CHECK) == 0xCBF43926


# ---------------------------------------------------------------------------
# Bit arrays of TS 38.212: every CRC, 1-D, 2-D, views, empty, bad values.

def test_bit_arrays_for_the_six_crcs():
    rng = np.random.default_rng(11)
    for name, (g, length) in vekez4.TS38212.items():
        for nbits in (0, 1, 7, 8, 9, 40, 100, 1056, 8448):
            blocks = rng.integers(0, 2, (5, nbits), dtype=np.uint8)
            p = vekez4.parity_bits(blocks, name)
            assert p.shape == (5, length) and p.dtype == np.uint8
            for r in range(5):
                want = ref.remainder_bits(blocks[r], g) if nbits <= 1056 else None
                if want is not None:
                    assert int("".join(map(str, p[r])) or "0", 2) == want, (name, nbits, r)
                assert (vekez4.parity_bits(blocks[r], name) == p[r]).all()
            assert (vekez4.parity_bits(blocks.astype(bool), name) == p).all()
            assert (vekez4.parity_bits(blocks[::-1], name) == p[::-1]).all()  # a negative stride
            full = vekez4.attach_crc(blocks, name)
            assert full.shape == (5, nbits + length) and vekez4.check_crc(full, name).all()
            if nbits:
                full[2, rng.integers(0, nbits)] ^= 1
                assert vekez4.check_crc(full, name).tolist() == [True, True, False, True, True]
        empty = vekez4.parity_bits(np.zeros((0, 30), np.uint8), name)
        assert empty.shape == (0, length)
        assert vekez4.check_crc(np.zeros((0, 30), np.uint8), name).dtype == bool
        assert vekez4.parity_bits(np.zeros((3, 0), np.uint8), name).shape == (3, length)
        assert vekez4.parity_bits(np.zeros(0, np.uint8), name).shape == (length,)
        bad = np.zeros((2, 20), np.uint8)
        bad[1, 13] = 2
        with pytest.raises(ValueError, match="only 0 and 1"):
            vekez4.parity_bits(bad, name)


def test_attached_rows_are_the_rows_then_their_crc_bits():
    # attach_crc and Crc.attach_bit_rows write the rows and the CRC bits in
    # one C call: against the rows and their parity bits side by side, for
    # row views (negative and padded strides, a column slice), 1-D blocks, a
    # reflected model (its CRC least significant bit first) and a bad value.
    rng = np.random.default_rng(23)
    for nbits in (0, 1, 9, 64, 1000, 8448):
        blocks = rng.integers(0, 2, (4, nbits + 3), dtype=np.uint8)
        for view in (blocks[:, :nbits], blocks[::-1, :nbits], blocks[:, 3:], blocks[:, :nbits].astype(bool)):
            for name in ("gCRC24A", "gCRC11"):
                want = np.concatenate((view, vekez4.parity_bits(view, name).astype(view.dtype)), axis=-1)
                got = vekez4.attach_crc(view, name)
                assert got.dtype == view.dtype and (got == want).all(), (nbits, name)
                assert (vekez4.attach_crc(view[1], name) == want[1]).all()
        c = vekez4.Crc("CRC-32/ISO-HDLC")
        rows = blocks[:, :nbits]
        got = c.attach_bit_rows(rows)
        crcs = c.bit_rows(rows)
        for r in range(4):
            assert (got[r, :nbits] == rows[r]).all()
            assert got[r, nbits:].tolist() == [(int(crcs[r]) >> k) & 1 for k in range(32)]
    bad = np.zeros((2, 20), np.uint8)
    bad[1, 13] = 2
    with pytest.raises(ValueError, match="only 0 and 1"):
        vekez4.attach_crc(bad, "gCRC16")


def test_bit_arrays_at_the_packers_seams_and_names_in_any_case():
    # Row lengths across the packer's loads of 8, 16, 32 and 64 values and
    # its tail, one 2-D call per length against the division and 1-D calls;
    # the model is looked up once per name, so names in other cases, a bad
    # name after good ones and a bool view holding a 2 are checked as well.
    rng = np.random.default_rng(19)
    lengths = sorted(set(range(1, 80)) | {n + d for n in (128, 256, 512, 2048) for d in (-9, -8, -1, 0, 1, 8)})
    for name, case in (("gCRC24A", "gcrc24a"), ("gCRC6", "GCRC6")):
        g, length = vekez4.TS38212[name]
        for nbits in lengths:
            blocks = rng.integers(0, 2, (3, nbits), dtype=np.uint8)
            p = vekez4.parity_bits(blocks, name)
            assert p.flags.c_contiguous and p.shape == (3, length)
            for r in range(3):
                assert int("".join(map(str, p[r])), 2) == ref.remainder_bits(blocks[r], g), (name, nbits, r)
            assert (vekez4.parity_bits(blocks[1], case) == p[1]).all()
            assert vekez4.check_crc(vekez4.attach_crc(blocks, case), name).all()
    with pytest.raises(ValueError, match="TS 38.212 names"):
        vekez4.parity_bits(np.zeros(8, np.uint8), "gCRC25")
    two = np.zeros((2, 70), np.uint8)
    two[1, 69] = 2
    with pytest.raises(ValueError, match="only 0 and 1"):
        vekez4.parity_bits(two.view(bool), "gCRC11")


def test_bit_rows_of_wider_integers_are_checked_before_conversion():
    # Converted to one byte per bit: 256 and 257 would become 0 and 1, and
    # -1 0xFF, so every one is refused before, in either byte order.
    c = vekez4.Crc("gCRC24A")
    rows = np.random.default_rng(23).integers(0, 2, (4, 100))
    want = c.bit_rows(rows.astype(np.uint8))
    for dt in ("i8", ">i8", "i2", "u4", ">u2", "i1", "f8"):
        assert (c.bit_rows(rows.astype(dt)) == want).all(), dt
        for bad in (-1, 2, 256, 257):
            b = rows.astype(dt)
            if np.array(bad).astype(dt) != bad:
                continue  # not representable in this type
            b[2, 5] = bad
            with pytest.raises(ValueError, match="only 0 and 1"):
                c.bit_rows(b)


def test_bit_rows_of_any_model():
    rng = np.random.default_rng(13)
    for m in random_models(random.Random(17)):
        c = vekez4.Crc(**m)
        rows = rng.integers(0, 2, (3, 83), dtype=np.uint8)
        got = c.bit_rows(rows)
        for r in range(3):
            # The bits in order, packed into bytes the model reads in that order.
            bits = list(rows[r])
            w, mask = m["width"], (1 << m["width"]) - 1
            reg = m["init"]
            for b in bits:
                top = (reg >> (w - 1)) & 1
                reg = (reg << 1) & mask
                if top ^ b:
                    reg ^= m["poly"]
            if m["refout"]:
                reg = int(format(reg, "0%db" % w)[::-1], 2)
            assert got[r] == reg ^ m["xorout"], m
