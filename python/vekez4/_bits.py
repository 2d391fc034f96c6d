"""TS 38.212 CRC attachment over arrays of bits.

A block a_0 .. a_{A-1} (0/1 values, transmission order) gets the parity bits
p_0 .. p_{L-1} for which a_0 D^(A+L-1) + ... + a_{A-1} D^L + p_0 D^(L-1) + ...
+ p_{L-1} is divisible by g(D): the remainder of a(D) D^L modulo g(D), p_0 its
highest coefficient.  The block is packed into bytes right-aligned, that is
behind (-A) mod 8 leading zero bits; leading zeros do not change a remainder
whose register starts at zero, so the byte CRC of the packed block is exact.
"""

import functools

try:
    import numpy as _np
except ImportError:  # the bit-array forms then take and return lists
    _np = None

# Name -> (g(D) with its leading term, L): the six CRCs of the standard,
# computed by the companion library over the rows of bits as they are.
TS38212 = {
    "gCRC24A": (0x1864CFB, 24),
    "gCRC24B": (0x1800063, 24),
    "gCRC24C": (0x1B2B117, 24),
    "gCRC16": (0x11021, 16),
    "gCRC11": (0xE21, 11),
    "gCRC6": (0x61, 6),
}


@functools.lru_cache(maxsize=64)
def _model(name):
    """The Crc of a name with a zero preset, no final XOR and no reflection;
    one per name (a batch then costs one C call and no model lookup: the Crc
    is only read, by bit_rows)."""
    from ._any import Crc
    try:
        c = Crc(name)
    except ValueError as e:
        raise ValueError("%s; the TS 38.212 names are %s" % (e, ", ".join(TS38212))) from None
    if c.init or c.xorout or c.refin or c.refout:
        raise ValueError("%s has a preset, a final XOR or a reflection: parity bits are the remainder of "
                         "a(D) D^L alone" % (c.name or name))
    return c


def _as_bits(bits):
    a = _np.asarray(bits)
    if a.dtype != bool and a.dtype.kind not in "iu":
        raise ValueError("bits must be an array of 0/1 integers or booleans, not %s" % a.dtype)
    if a.ndim not in (1, 2):
        raise ValueError("bits must be one block (1-D) or one block per row (2-D), not %d-D" % a.ndim)
    return a


def _remainders(bits, name):
    """(array, L, remainders) -- a uint64 array, one per block, from one C
    call over the rows as they are -- or, without NumPy, (list, L, [remainder])."""
    c = _model(str(name))
    if _np is None:
        if any(b not in (0, 1) for b in bits):
            raise ValueError("bits must hold only 0 and 1")
        return bits, c.width, [c._bit_row_bytes(bytes(int(b) for b in bits))]
    a = _as_bits(bits)
    return a, c.width, _bit_value_errors(c.bit_rows, a if a.ndim == 2 else a.reshape(1, -1))


def _bit_value_errors(call, rows):
    """call(rows), a bad bit value reported in this module's words."""
    try:
        return call(rows)
    except ValueError as e:
        if "only 0 and 1" in str(e):
            raise ValueError("bits must hold only 0 and 1") from None
        raise


def _to_bits(values, length):
    """Bits length-1 .. 0 of each value, the highest first: its eight
    big-endian bytes unpacked (NumPy's unpackbits puts each byte's most
    significant bit first), the last `length` of the 64 kept."""
    b = _np.asarray(values, dtype=">u8").view(_np.uint8)
    return _np.ascontiguousarray(_np.unpackbits(b).reshape(-1, 64)[:, 64 - length:])


def parity_bits(bits, crc):
    """The L parity bits (p_0 first) of TS 38.212's CRC `crc` (gCRC24A, gCRC24B,
    gCRC24C, gCRC16, gCRC11, gCRC6, or any name of theirs or of another CRC
    with a zero preset and no final XOR: "crc24a", "CRC-24/LTE-A"; any case)
    for the block `bits`: a NumPy array of 0/1 values in transmission order,
    1-D for one block or 2-D for one block per row, all rows in one call.
    Returns uint8 arrays of shape (L,) or (rows, L); without NumPy, a list for
    a sequence."""
    a, length, rems = _remainders(bits, crc)
    if _np is None:
        return [(rems[0] >> (length - 1 - i)) & 1 for i in range(length)]
    out = _to_bits(rems, length)
    return out if a.ndim == 2 else out[0]


def attach_crc(bits, crc):
    """The block followed by its parity bits (A + L bits per block, the input's dtype)."""
    if _np is not None:
        a = _as_bits(bits)
        if a.dtype in (_np.uint8, _np.bool_):
            # One C call copies each row while it reads it, and writes the
            # parity bits behind it: the rows cross memory once.
            return _bit_value_errors(_model(str(crc)).attach_bit_rows, a)
    p = parity_bits(bits, crc)
    if _np is None:
        return list(bits) + p
    a = _np.asarray(bits)
    return _np.concatenate((a, p.astype(a.dtype, copy=False)), axis=-1)


def check_crc(bits, crc):
    """True where a block with its parity attached (A + L bits) divides by g(D)."""
    a, _, rems = _remainders(bits, crc)
    if _np is None:
        return rems[0] == 0
    ok = rems == 0
    return ok if a.ndim == 2 else bool(ok[0])
