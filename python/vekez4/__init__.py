"""vekez4: the library's CRCs from Python, through ctypes (no compile step).

    >>> import vekez4
    >>> hex(vekez4.crc24a(b"123456789"))
    '0xcde703'
    >>> hex(vekez4.crc(b"123456789", 0x104C11DB7, init=0xFFFFFFFF))
    '0x376e6e7'

Every CRC is the plain polynomial remainder: most-significant bit first, byte 0
first, no reflection, no final XOR.  Data may be anything with the buffer
protocol (bytes, bytearray, memoryview, array.array, NumPy arrays): its bytes in
C (row-major) order, read in place when C-contiguous, copied otherwise.  Empty
data is accepted (the C functions reject it): its CRC is the initial value.

The fixed CRCs: crc16 (0x11023; TS 38.212's gCRC16 is 0x11021: use
crc(data, 0x11021) or the bit-array form), crc24a, crc24b, crc24c (gCRC24A/B/C).
Errors raise the class named after the library's status (VekStatusBadPolyDegree
...), all subclasses of VekError, itself a ValueError.
"""

import collections
import ctypes
import functools

from . import _native
from ._native import (VekException, VekError, VekStatusPolyMismatch, VekStatusBadLength,  # noqa: F401
                      VekStatusNullPointer, VekStatusBadBitOffset, VekStatusBadPolyDegree,
                      VekStatusNoOptPolyWarning, load_library, library_path)

__all__ = [
    "crc16", "crc24a", "crc24b", "crc24c", "crc", "CRC", "FIXED",
    "crc16_bits", "crc24a_bits", "crc24b_bits", "crc24c_bits",
    "parity_bits", "attach_crc", "check_crc", "TS38212", "version",
    "load_library", "library_path",
    "VekException", "VekError", "VekStatusPolyMismatch", "VekStatusBadLength",
    "VekStatusNullPointer", "VekStatusBadBitOffset", "VekStatusBadPolyDegree",
    "VekStatusNoOptPolyWarning",
]

# The fixed CRCs: name -> (polynomial with its leading term, width, C suffix).
FIXED = {
    "crc16": (0x11023, 16),
    "crc24a": (0x1864CFB, 24),
    "crc24b": (0x1800063, 24),
    "crc24c": (0x1B2B117, 24),
}
_C_NAME = {"crc16": "CRC16", "crc24a": "CRC24a", "crc24b": "CRC24b", "crc24c": "CRC24c"}

# Bytes per C call: its length is a signed 32-bit number, so longer data is
# fed in pieces, each continuing the last through init (see _generic).
_CHUNK = 1 << 30

_U32 = (1 << 32) - 1
_I32 = (1 << 31) - 1


def _uint(value, bits, what):
    if not isinstance(value, int) or isinstance(value, bool) or value < 0 or value >> bits:
        raise ValueError("%s must be an int from 0 to 2**%d - 1, not %r" % (what, bits, value))
    return value


def _degree(poly):
    _uint(poly, 64, "poly")
    return poly.bit_length() - 1


@functools.lru_cache(maxsize=256)
def _record(poly):
    """The constant record of poly, prepared once and kept (ctypes structures
    are only read by the library, so threads may share one)."""
    rec = _native.OptPoly()
    _native.check(_native.lib().veksGenCRCOptPoly_8u(poly, ctypes.byref(rec)),
                  "veksGenCRCOptPoly_8u(0x%x)" % poly)
    return rec


def _generic(address, nbytes, poly, rec, init):
    # CRC(A || B) with init i is CRC(B) with init CRC(A) with init i:
    # (i x^|AB| + A x^|B| x^d + B x^d) mod P, the first two terms being
    # CRC_i(A) x^|B| modulo P.
    lib = _native.lib()
    out = ctypes.c_uint32()
    crc = init
    pos = 0
    while pos < nbytes:
        n = min(nbytes - pos, _CHUNK)
        _native.check(lib.veksCRC_8u(address + pos, n, poly, rec, crc, ctypes.byref(out)), "veksCRC_8u")
        crc = out.value
        pos += n
    return crc


def crc(data, poly, init=0):
    """Generic CRC of data for poly (degree 8, 16, 24 or 32, leading term
    included), the register preset to init; bits of init at or above the degree
    are ignored.  Constant records are prepared once per polynomial."""
    d = _degree(poly)
    _uint(init, 32, "init")
    rec = _record(poly)  # also rejects a bad degree, empty data or not
    with _native.Buffer(data) as b:
        return _generic(b.address, b.nbytes, poly, rec, init) & ((1 << d) - 1)


def _fixed(name, data):
    poly, _ = FIXED[name]
    with _native.Buffer(data) as b:
        if b.nbytes == 0:
            return 0
        if b.nbytes > _CHUNK:  # the fixed CRC is the generic one with zero init
            return _generic(b.address, b.nbytes, poly, None, 0)
        out = ctypes.c_uint32()
        fn = getattr(_native.lib(), "veks%s_8u" % _C_NAME[name])
        _native.check(fn(b.address, b.nbytes, ctypes.byref(out)), "veks%s_8u" % _C_NAME[name])
        return out.value


def crc16(data):
    """CRC16 of data, polynomial 0x11023 (not gCRC16, which is 0x11021), zero init."""
    return _fixed("crc16", data)


def crc24a(data):
    """CRC24a (gCRC24A, 0x1864CFB) of data, zero init."""
    return _fixed("crc24a", data)


def crc24b(data):
    """CRC24b (gCRC24B, 0x1800063) of data, zero init."""
    return _fixed("crc24b", data)


def crc24c(data):
    """CRC24c (gCRC24C, 0x1B2B117) of data, zero init."""
    return _fixed("crc24c", data)


class CRC:
    """A CRC over data given in pieces: CRC("crc24a") or CRC(poly, init=0).

    update(piece) continues the CRC (empty pieces are fine); value is the CRC
    of everything so far, equal to the one-call result over the concatenation.
    A fixed name means its polynomial with zero init (or the given init).
    """

    __slots__ = ("poly", "degree", "_rec", "_value")

    def __init__(self, poly, init=0):
        if isinstance(poly, str):
            if poly not in FIXED:
                raise ValueError("unknown CRC name %r (known: %s)" % (poly, ", ".join(FIXED)))
            poly = FIXED[poly][0]
        self.degree = _degree(poly)
        _uint(init, 32, "init")
        self._rec = _record(poly)
        self.poly = poly
        self._value = init & ((1 << self.degree) - 1)

    def update(self, data):
        with _native.Buffer(data) as b:
            self._value = _generic(b.address, b.nbytes, self.poly, self._rec, self._value)
        return self

    @property
    def value(self):
        return self._value

    def digest(self):
        """The CRC as degree/8 bytes, most significant first (as appended to a message)."""
        return self._value.to_bytes(self.degree // 8, "big")

    def copy(self):
        other = CRC.__new__(CRC)
        other.poly, other.degree, other._rec, other._value = self.poly, self.degree, self._rec, self._value
        return other

    def __repr__(self):
        return "vekez4.CRC(0x%x, value=0x%0*x)" % (self.poly, self.degree // 4, self._value)


# ---------------------------------------------------------------------------
# Bit windows (veks*_1u).  Position p is bit p % 8 (0 = least significant) of
# byte p // 8; the window is positions src_bit_offset .. bit_len - 1 (bit_len
# is an end position, not a count); the CRC is that of the bytes holding the
# window with every bit outside it cleared (not of the window's bits packed
# anew).  Bit j of the CRC goes to position dst_bit_offset + j of dst.

def _window(name, src, bit_len, src_bit_offset, dst, dst_bit_offset):
    width = FIXED[name][1]
    fn = getattr(_native.lib(), "veks%s_1u" % _C_NAME[name])
    what = "veks%s_1u" % _C_NAME[name]
    for v, n in ((bit_len, "bit_len"), (src_bit_offset, "src_bit_offset"), (dst_bit_offset, "dst_bit_offset")):
        if not isinstance(v, int) or isinstance(v, bool) or v > _I32:
            raise ValueError("%s must be an int below 2**31, not %r" % (n, v))
    valid = bit_len >= 1 and src_bit_offset >= 0 and dst_bit_offset >= 0  # else the library says why
    # Whole bytes before the window or the field are stepped over, so that any
    # offset means what it says: the C functions take offsets of 8 or more
    # otherwise (a srcBitOffset of 9 or more reads bits 8 .. offset - 1).
    # Leading zero bytes do not change a CRC whose register starts at zero.
    sq = dq = 0
    if valid:
        sq = min(src_bit_offset, bit_len - 1) >> 3
        dq = dst_bit_offset >> 3
    s_off = min(src_bit_offset - 8 * sq, 8)  # 8 only for an empty window: byte 0 cleared, nothing else read
    d_off = dst_bit_offset - 8 * dq
    s_len = bit_len - 8 * sq
    field = width // 8 + (1 if d_off else 0)
    scratch = (ctypes.c_uint8 * 4)()
    with _native.Buffer(src) as s:
        if valid and (bit_len + 7) >> 3 > s.nbytes:
            raise ValueError("bit_len %d needs %d source bytes, src holds %d" % (bit_len, (bit_len + 7) >> 3, s.nbytes))
        s_addr = s.address + sq if s.address else None
        if dst is None:
            _native.check(fn(s_addr, s_off, ctypes.addressof(scratch), 0, s_len), what)
            return int.from_bytes(bytes(scratch[:width // 8]), "little")
        with _native.Buffer(dst, writable=True) as t:
            if valid and dq + field > t.nbytes:
                raise ValueError("the field needs %d destination bytes, dst holds %d" % (dq + field, t.nbytes))
            t_addr = t.address + dq if t.address else None
            if d_off:  # the field's edge bytes are ORed into dst: the value needs its own call
                _native.check(fn(s_addr, s_off, ctypes.addressof(scratch), 0, s_len), what)
            _native.check(fn(s_addr, s_off, t_addr, d_off, s_len), what)
            if d_off:
                return int.from_bytes(bytes(scratch[:width // 8]), "little")
            return int.from_bytes(ctypes.string_at(t_addr, width // 8), "little")


def crc16_bits(src, bit_len, src_bit_offset=0, dst=None, dst_bit_offset=0):
    """CRC16 (0x11023) of the bit window src_bit_offset .. bit_len - 1 of src.

    Returns the CRC; with dst (a writable buffer) also writes it at bit
    dst_bit_offset of dst as veksCRC16_1u does: whole bytes stored, partly
    covered edge bytes ORed.  dst may be src itself (e.g. dst_bit_offset =
    bit_len attaches the CRC right behind the window)."""
    return _window("crc16", src, bit_len, src_bit_offset, dst, dst_bit_offset)


def crc24a_bits(src, bit_len, src_bit_offset=0, dst=None, dst_bit_offset=0):
    """CRC24a of a bit window; see crc16_bits."""
    return _window("crc24a", src, bit_len, src_bit_offset, dst, dst_bit_offset)


def crc24b_bits(src, bit_len, src_bit_offset=0, dst=None, dst_bit_offset=0):
    """CRC24b of a bit window; see crc16_bits."""
    return _window("crc24b", src, bit_len, src_bit_offset, dst, dst_bit_offset)


def crc24c_bits(src, bit_len, src_bit_offset=0, dst=None, dst_bit_offset=0):
    """CRC24c of a bit window; see crc16_bits."""
    return _window("crc24c", src, bit_len, src_bit_offset, dst, dst_bit_offset)


Version = collections.namedtuple("Version", "major minor update revision name version build_date")


def version():
    """The library's version record."""
    v = _native.lib().vekeGetLibVersion().contents
    return Version(v.major, v.minor, v.update, v.revision & _U32, v.name.decode(), v.version.decode(),
                   v.buildDate.decode())


from ._bits import parity_bits, attach_crc, check_crc, TS38212  # noqa: E402,F401  (uses crc above)
