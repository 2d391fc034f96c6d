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
crc(data, "gCRC16") or the bit-array form), crc24a, crc24b, crc24c (gCRC24A/B/C).
Every CRC of width 3 to 64, either bit order (zlib's crc32, CRC-32C,
CRC-64/NVME, ...), by any name of the catalogue (names()) or by its
parameters: Crc("CRC-32/ISO-HDLC"), with one-shot, streaming, combine and
batch calls, through the companion library vekany.  The non-reflected names of
width up to 32 (CATALOGUE; "CRC-32/BZIP2", "crc24a", "CRC-24/LTE-A", "cksum"
..., in any case) also work in crc(), CRC() and crc_rows(); the bit-array
functions take the six CRCs of TS 38.212 and any other with a zero preset.  combine()
and CRC.combine join CRCs of pieces computed apart; crc_rows() and the
bit-array functions take one block per row of a 2-D array in one call.
Errors raise the class named after the library's status (VekStatusBadPolyDegree
...), all subclasses of VekError, itself a ValueError, with a message that
says what is wrong.
"""

import collections
import ctypes
import functools

from . import _catalogue, _native
from ._catalogue import Params, lookup, names  # noqa: F401
from ._any import Crc  # noqa: F401
from ._native import (VekException, VekError, VekStatusPolyMismatch, VekStatusBadLength,  # noqa: F401
                      VekStatusNullPointer, VekStatusBadBitOffset, VekStatusBadPolyDegree,
                      VekStatusNoOptPolyWarning, load_library, library_path)

__all__ = [
    "Crc", "names",
    "crc16", "crc24a", "crc24b", "crc24c", "crc", "crc_rows", "CRC", "FIXED", "CATALOGUE", "Params", "lookup",
    "combine", "xpow8n",
    "crc16_bits", "crc24a_bits", "crc24b_bits", "crc24c_bits",
    "parity_bits", "attach_crc", "check_crc", "TS38212", "version",
    "load_library", "library_path",
    "VekException", "VekError", "VekStatusPolyMismatch", "VekStatusBadLength",
    "VekStatusNullPointer", "VekStatusBadBitOffset", "VekStatusBadPolyDegree",
    "VekStatusNoOptPolyWarning",
]

def __getattr__(name):
    # CATALOGUE is read from the companion library on first use, so that the
    # module's own functions import and run without it.
    if name == "CATALOGUE":
        return _catalogue.CATALOGUE
    raise AttributeError("module %r has no attribute %r" % (__name__, name))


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
    why = _catalogue.poly_error(poly)
    if why is not None:
        raise VekStatusBadPolyDegree(why)
    return poly.bit_length() - 1


class _Params:
    """A CRC to compute: a catalogue name, or a polynomial of degree 8, 16, 24
    or 32 with a preset.  The library runs lib_poly = poly x^shift; its
    register is the CRC's shifted left by shift."""

    __slots__ = ("name", "poly", "width", "shift", "lib_poly", "init", "xorout", "length_suffix", "rec")

    def __init__(self, crc, init=None):
        if isinstance(crc, str):
            p = lookup(crc)
            self.name, self.poly, self.width = p.name, p.poly, p.width
            self.xorout, self.length_suffix = p.xorout, p.length_suffix
            preset = p.init if init is None else _uint(init, 32, "init")
        else:
            self.width = _degree(crc)
            self.name, self.poly, self.xorout, self.length_suffix = None, crc, 0, False
            preset = 0 if init is None else _uint(init, 32, "init")
        self.shift = (-self.width) % 8
        self.lib_poly = self.poly << self.shift
        self.init = (preset & ((1 << self.width) - 1)) << self.shift
        self.rec = _record(self.lib_poly)

    def value(self, reg, length):
        """The CRC's value from the library register after `length` bytes."""
        if self.length_suffix and length:
            suffix = ctypes.create_string_buffer(length.to_bytes((length.bit_length() + 7) // 8, "little"))
            reg = _generic(ctypes.addressof(suffix), len(suffix) - 1, self.lib_poly, self.rec, reg)
        return (reg >> self.shift) ^ self.xorout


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


def crc(data, poly, init=None):
    """The CRC of data.  poly is a polynomial of degree 8, 16, 24 or 32 with
    its leading term, the register preset to init (default 0; bits at or
    above the degree are ignored), no final XOR; or a catalogue name (any
    case), whose preset (unless init is given), final XOR, width and length
    suffix apply.  Constant records are prepared once per polynomial."""
    params = _Params(poly, init)
    with _native.Buffer(data) as b:
        return params.value(_generic(b.address, b.nbytes, params.lib_poly, params.rec, params.init), b.nbytes)


def crc_rows(rows, poly, init=None):
    """The CRC of each row of a 2-D array (or of anything that NumPy makes
    one of; rows of bytes: uint8, or any dtype, whose bytes count), in one
    call: a uint32 NumPy array with one value per row.  poly and init as for
    crc().  An array of 0 rows gives an empty array; rows of 0 bytes give the
    CRC of empty data."""
    import numpy as np
    params = _Params(poly, init)
    a = np.asarray(rows)
    if a.ndim != 2:
        raise ValueError("rows must be a 2-D array (one message per row), not %d-D" % a.ndim)
    n, length = a.shape[0], a.shape[1] * a.dtype.itemsize
    a = np.ascontiguousarray(a).view(np.uint8).reshape(n, length)
    out = np.empty(n, np.uint32)
    if n == 0:
        return out
    regs = _native.batch_rows(a, length, params.lib_poly, params.rec, params.init, out)
    if regs is None:  # no batch helper: the same loop here
        for r in range(n):
            out[r] = _generic(a[r].ctypes.data, length, params.lib_poly, params.rec, params.init)
    if params.length_suffix and length:
        # Every row has the same length suffix S of k bytes: the register
        # goes to reg x^(8k) + CRC_0(S) mod P, linear in reg, so one table
        # of (x^i x^(8k)) mod P serves all rows, bit i at a time.
        k = (length.bit_length() + 7) // 8
        suffix = ctypes.create_string_buffer(length.to_bytes(k, "little"))
        tail = _generic(ctypes.addressof(suffix), k, params.lib_poly, params.rec, 0)
        shift_k = xpow8n(k, params.lib_poly)
        d = params.lib_poly.bit_length() - 1
        regs = np.full(n, tail, np.uint32)
        for i in range(d):
            regs ^= ((out >> np.uint32(i)) & np.uint32(1)) * np.uint32(_mulmod(1 << i, shift_k, params.lib_poly))
        out = regs
    if params.shift == 0 and params.xorout == 0:
        return out
    return (out >> np.uint32(params.shift)) ^ np.uint32(params.xorout)


def _mulmod(a, b, poly):
    """a * b mod poly over GF(2), a below 2^degree: shift and add, reducing a after each doubling."""
    d = poly.bit_length() - 1
    prod = 0
    while b:
        if b & 1:
            prod ^= a
        b >>= 1
        a <<= 1
        if (a >> d) & 1:
            a ^= poly
    return prod


def xpow8n(n, poly):
    """x^(8n) mod poly (degree 1 to 32, leading term included), by square and multiply."""
    _uint(n, 64, "n")
    _uint(poly, 64, "poly")
    d = poly.bit_length() - 1
    if not 1 <= d <= 32:
        raise ValueError("poly must have degree 1 to 32, not %d" % d)
    base = 2 if d > 1 else poly & 1  # x mod poly
    for _ in range(3):
        base = _mulmod(base, base, poly)  # x^2, x^4, x^8
    result = 1
    while n:
        if n & 1:
            result = _mulmod(result, base, poly)
        base = _mulmod(base, base, poly)
        n >>= 1
    return result


def combine(crc_a, crc_b, len_b, poly, init=0):
    """The CRC of A followed by B from crc_a = CRC(A), crc_b = CRC(B) and the
    length of B in bytes, both computed with the register preset init:
    (crc_a + init) x^(8 len_b) + crc_b mod poly, the preset applied once
    (vekez4_combine.h says why).  Registers, without a final XOR: for a named
    CRC use CRC.combine, which handles its preset, XOR and width."""
    d = poly.bit_length() - 1
    if not 1 <= d <= 32:
        raise ValueError("poly must have degree 1 to 32, not %d" % d)
    mask = (1 << d) - 1
    for v, what in ((crc_a, "crc_a"), (crc_b, "crc_b"), (init, "init")):
        _uint(v, 32, what)
    return _mulmod((crc_a ^ init) & mask, xpow8n(len_b, poly), poly) ^ (crc_b & mask)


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
    """A CRC over data given in pieces: CRC("CRC-32/BZIP2"), CRC("crc24a") or
    CRC(poly, init=0).

    update(piece) continues the CRC (empty pieces are fine); value is the CRC
    of everything so far, equal to the one-call result over the
    concatenation, final XOR (and cksum's length) included; length counts the
    bytes.  A name brings its preset (unless init is given), final XOR and
    width.  a.combine(b) appends, in place, what b has seen to a, without the
    data: pieces may be computed apart (other threads, other machines) and
    joined in order.
    """

    __slots__ = ("_params", "_reg", "length")

    def __init__(self, poly, init=None):
        self._params = _Params(poly, init)
        self._reg = self._params.init
        self.length = 0

    @property
    def poly(self):
        return self._params.poly

    @property
    def degree(self):
        return self._params.width

    @property
    def name(self):
        return self._params.name

    def update(self, data):
        with _native.Buffer(data) as b:
            s = self._params
            self._reg = _generic(b.address, b.nbytes, s.lib_poly, s.rec, self._reg)
            self.length += b.nbytes
        return self

    def combine(self, other):
        """Continues this CRC as if other's data had followed (other: a CRC of
        the same polynomial and preset); returns self."""
        if not isinstance(other, CRC):
            raise TypeError("combine takes a vekez4.CRC, not %r" % (other,))
        s, t = self._params, other._params
        if (s.lib_poly, s.init) != (t.lib_poly, t.init):
            raise ValueError("combine needs CRCs of one polynomial and preset: 0x%x/0x%x and 0x%x/0x%x"
                             % (s.poly, s.init >> s.shift, t.poly, t.init >> t.shift))
        self._reg = combine(self._reg, other._reg, other.length, s.lib_poly, s.init)
        self.length += other.length
        return self

    @property
    def value(self):
        return self._params.value(self._reg, self.length)

    def digest(self):
        """The CRC as ceil(width/8) bytes, most significant first (as appended to a message)."""
        return self.value.to_bytes((self._params.width + 7) // 8, "big")

    def copy(self):
        other = CRC.__new__(CRC)
        other._params, other._reg, other.length = self._params, self._reg, self.length
        return other

    def __repr__(self):
        s = self._params
        what = repr(s.name) if s.name else "0x%x" % s.poly
        return "vekez4.CRC(%s, value=0x%0*x)" % (what, (s.width + 3) // 4, self.value)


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
