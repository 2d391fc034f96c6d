"""The companion library vekany through ctypes: every CRC of width 3 to 64.

    >>> c = Crc("CRC-32/ISO-HDLC")            # zlib's crc32; any catalogue name
    >>> hex(c.crc(b"123456789"))
    '0xcbf43926'
    >>> s = Crc(width=64, poly=0x42F0E1EBA9EA3693, init=2**64 - 1, refin=True, xorout=2**64 - 1)
    >>> hex(s.update(b"1234").update(b"56789").value)
    '0x995dc9bbdf1939fa'

A Crc is a model (its constant record is made once per parameters and
shared) and a running CRC: update() continues it, value/digest() give the CRC
of everything so far, crc() is one-shot and leaves the running CRC alone,
combine() joins CRCs of pieces, batch() takes one message per row of a 2-D
array or a list of buffers, in one C call.
"""

import ctypes
import functools
import os
import sys
import threading

from . import _native

__all__ = ["Crc", "ANY_CATALOGUE", "any_library"]

_u64 = ctypes.c_uint64
_i64 = ctypes.c_int64
_i32 = ctypes.c_int32
_vp = ctypes.c_void_p


class Model(ctypes.Structure):
    """vekaModel: a model's parameters and folding constants (33 568 bytes)."""
    _fields_ = [("poly", _u64), ("init", _u64), ("xorout", _u64), ("width", _i32), ("refin", ctypes.c_uint8),
                ("refout", ctypes.c_uint8), ("path", ctypes.c_uint8), ("layout", ctypes.c_uint8),
                ("start", _u64), ("fold", _u64 * 18), ("barrett", _u64 * 2), ("x8n", _u64 * 63),
                ("opt", _native.OptPoly),
                ("table", (_u64 * 256) * 16)]


class State(ctypes.Structure):
    _fields_ = [("model", ctypes.POINTER(Model)), ("reg", _u64)]


class CatalogueEntry(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("primary", ctypes.c_char_p), ("width", _i32), ("refin", _i32),
                ("refout", _i32), ("poly", _u64), ("init", _u64), ("xorout", _u64), ("check", _u64),
                ("residue", _u64)]


assert ctypes.sizeof(Model) == 33568, ctypes.sizeof(Model)

_PM = ctypes.POINTER(Model)
_P64 = ctypes.POINTER(_u64)
_PROTOTYPES = {
    "vekaGenModel_8u": [_i32, _u64, _u64, _i32, _i32, _u64, _PM],
    "vekaGenModelByName_8u": [ctypes.c_char_p, _PM],
    "vekaGetCatalogueCount": [ctypes.POINTER(_i32)],
    "vekaGetCatalogue": [_i32, ctypes.POINTER(CatalogueEntry)],
    "vekaCRC_8u": [_vp, _i64, _PM, _P64],
    "vekaCRCStart": [_PM, ctypes.POINTER(State)],
    "vekaCRCUpdate_8u": [_vp, _i64, ctypes.POINTER(State)],
    "vekaCRCFinish": [ctypes.POINTER(State), _P64],
    "vekaCRCCombine": [_u64, _u64, _i64, _PM, _P64],
    "vekaCRCBatch_8u": [_vp, _i64, _i64, _i32, _PM, _vp],
    "vekaCRCList_8u": [_vp, _vp, _i32, _PM, _vp],
    "vekaCRCBitRows_1u": [_vp, _i64, _i64, _i32, _PM, _vp],
    "vekaCRCAttachBitRows_1u": [_vp, _i64, _i64, _i32, _PM, _vp, _i64],
}

# The companion's own statuses (vekany.h), as the module's: each a VekError.
_STATUS_TEXT = {-250: "the width is not from 3 to 64", -251: "poly, init or xorout is wider than the width",
                -252: "no catalogue model of that name", -253: "bits must hold only 0 and 1"}

_lock = threading.Lock()
_lib = None


def any_library():
    """The companion's ctypes handle: VEKANY_LIBRARY, else beside the loaded
    vekez4 library, else the system loader."""
    global _lib
    with _lock:
        if _lib is not None:
            return _lib
    names = ("vekany.dll",) if sys.platform == "win32" else ("libvekany.so.2026", "libvekany.so")
    path = os.environ.get("VEKANY_LIBRARY")
    tried = []
    if path:
        candidates = [path]
    else:
        _native.lib()
        here = os.path.dirname(os.path.abspath(_native.library_path()))
        candidates = [os.path.join(here, n) for n in names if os.path.exists(os.path.join(here, n))] + list(names)
    for c in candidates:
        try:
            h = ctypes.CDLL(c)
        except OSError as e:
            tried.append(str(e))
            if path:
                raise
            continue
        for name, args in _PROTOTYPES.items():
            fn = getattr(h, name)
            fn.restype, fn.argtypes = _i32, args
        with _lock:
            _lib = h
        return h
    raise OSError("vekez4: the companion library vekany was not found (set VEKANY_LIBRARY to its path): "
                  "vekez4.Crc, the CRC names (CATALOGUE, names(), crc(data, NAME), CRC(NAME)) and the bit-array "
                  "functions need it; crc16 .. crc24c, crc(data, poly), CRC(poly) and the *_bits windows do not. "
                  "Tried: " + "; ".join(tried))


def _check(status, what):
    if status < 0 and status in _STATUS_TEXT:
        err = _native.VekError("%s: %s (status %d)" % (what, _STATUS_TEXT[status], status))
        err.status = status
        raise err
    _native.check(status, what)


def _catalogue():
    h = any_library()
    n = _i32()
    _check(h.vekaGetCatalogueCount(ctypes.byref(n)), "vekaGetCatalogueCount")
    out = []
    for i in range(n.value):
        e = CatalogueEntry()
        _check(h.vekaGetCatalogue(i, ctypes.byref(e)), "vekaGetCatalogue")
        out.append((e.name.decode(), e.primary.decode(), e.width, bool(e.refin), bool(e.refout), e.poly, e.init,
                    e.xorout, e.check, e.residue))
    return tuple(out)


class _Lazy:
    def __init__(self, f):
        self._f, self._v = f, None

    def get(self):
        if self._v is None:
            self._v = self._f()
        return self._v


# (name, primary, width, refin, refout, poly, init, xorout, check, residue) per name, read once.
_ANY = _Lazy(_catalogue)


def ANY_CATALOGUE():
    """Every name the companion knows: tuples (name, primary name, width,
    refin, refout, poly without its x^width term, init, xorout, check, residue)."""
    return _ANY.get()


@functools.lru_cache(maxsize=256)
def _model(width, poly, init, refin, refout, xorout):
    m = Model()
    _check(any_library().vekaGenModel_8u(width, poly, init, int(refin), int(refout), xorout, ctypes.byref(m)),
           "vekaGenModel_8u(width=%r, poly=0x%x, init=0x%x, xorout=0x%x)" % (width, poly, init, xorout))
    return m


def _u(value, bits, what):
    if not isinstance(value, int) or isinstance(value, bool) or value < 0 or value >> bits:
        raise ValueError("%s must be an int from 0 to 2**%d - 1, not %r" % (what, bits, value))
    return value


def _params_of_name(name):
    """(tag, width, poly, init, refin, refout, xorout): the tool's own names, then the companion's."""
    from . import _catalogue as cat
    local = cat.local_model(name)
    if local is not None:
        return local
    for n, primary, w, ri, ro, p, i, x, _c, _r in _ANY.get():
        if n.upper() == name.upper():
            return primary, w, p, i, ri, ro, x
    raise ValueError("unknown CRC %r (vekez4.names() lists the names)" % name)


_EMPTY = ctypes.create_string_buffer(1)  # a valid address for empty data


class Crc:
    """A CRC of the catalogue's model: Crc("CRC-32/ISO-HDLC"), Crc("crc32b"),
    Crc("CRC-64/NVME") (any catalogue name or alias, any case), or
    Crc(width=.., poly=.., init=0, refin=False, refout=refin, xorout=0) with
    poly written without its x^width term, as the catalogue writes it."""

    # The running CRC: the companion's state over the bytes since the last
    # combine with another Crc (_since of them), and the CRC of everything
    # before them (_prefix, None if nothing was combined in).
    __slots__ = ("name", "width", "poly", "init", "refin", "refout", "xorout", "length", "_m", "_state", "_prefix",
                 "_since")

    def __init__(self, name=None, *, width=None, poly=None, init=0, refin=False, refout=None, xorout=0):
        if name is not None:
            if not isinstance(name, str):
                raise TypeError("a CRC name is a str, not %r" % (name,))
            if width is not None or poly is not None:
                raise ValueError("give a name or parameters, not both")
            self.name, width, poly, init, refin, refout, xorout = _params_of_name(name)
        else:
            if width is None or poly is None:
                raise ValueError("Crc needs a name, or width= and poly=")
            self.name = None
            if refout is None:
                refout = refin
        if not isinstance(width, int) or isinstance(width, bool) or not 3 <= width <= 64:
            raise ValueError("width must be an int from 3 to 64, not %r" % (width,))
        for v, what in ((poly, "poly"), (init, "init"), (xorout, "xorout")):
            _u(v, width, what + " (of width %d; poly without its x^width term)" % width)
        self.width, self.poly, self.init, self.xorout = width, poly, init, xorout
        self.refin, self.refout = bool(refin), bool(refout)
        self._m = _model(width, poly, init, self.refin, self.refout, xorout)
        self._state = State()
        self.reset()

    def reset(self):
        """Starts the running CRC again from no data; returns self."""
        _check(any_library().vekaCRCStart(ctypes.byref(self._m), ctypes.byref(self._state)), "vekaCRCStart")
        self.length = self._since = 0
        self._prefix = None
        return self

    def crc(self, data):
        """The CRC of data (anything with the buffer protocol), in one call."""
        out = _u64()
        with _native.Buffer(data) as b:
            _check(any_library().vekaCRC_8u(b.address or ctypes.addressof(_EMPTY), b.nbytes, ctypes.byref(self._m),
                                            ctypes.byref(out)), "vekaCRC_8u")
        return out.value

    __call__ = crc

    def update(self, data):
        """Continues the running CRC over data (empty data is fine); returns self."""
        with _native.Buffer(data) as b:
            _check(any_library().vekaCRCUpdate_8u(b.address or ctypes.addressof(_EMPTY), b.nbytes,
                                                  ctypes.byref(self._state)), "vekaCRCUpdate_8u")
            self.length += b.nbytes
            self._since += b.nbytes
        return self

    @property
    def value(self):
        """The CRC of everything given to update() (and combined in) since the start."""
        out = _u64()
        _check(any_library().vekaCRCFinish(ctypes.byref(self._state), ctypes.byref(out)), "vekaCRCFinish")
        if self._prefix is None:
            return out.value
        return self.combine(self._prefix, out.value, self._since)

    def digest(self):
        """The CRC as ceil(width/8) bytes, most significant first."""
        return self.value.to_bytes((self.width + 7) // 8, "big")

    def hexdigest(self):
        return "%0*x" % ((self.width + 3) // 4, self.value)

    def copy(self):
        other = Crc.__new__(Crc)
        for k in ("name", "width", "poly", "init", "refin", "refout", "xorout", "length", "_m", "_prefix", "_since"):
            setattr(other, k, getattr(self, k))
        other._state = State(self._state.model, self._state.reg)
        return other

    def combine(self, crc_a, crc_b=None, len_b=None):
        """CRC(A || B) from crc_a = CRC(A), crc_b = CRC(B) and len_b = |B| in bytes;
        or, given another Crc of the same model as crc_a alone, appends what it
        has seen to this running CRC (returns self)."""
        if isinstance(crc_a, Crc):
            other = crc_a
            if other._m is not self._m:
                raise ValueError("combine needs Crcs of one model")
            joined = self.combine(self.value, other.value, other.length)
            length = self.length + other.length
            self.reset()
            self._prefix, self.length = joined, length
            return self
        for v, what in ((crc_a, "crc_a"), (crc_b, "crc_b")):
            _u(v, self.width, what)
        _u(len_b, 63, "len_b")
        out = _u64()
        _check(any_library().vekaCRCCombine(crc_a, crc_b, len_b, ctypes.byref(self._m), ctypes.byref(out)),
               "vekaCRCCombine")
        return out.value

    def batch(self, rows):
        """The CRC of each message in one C call: rows a 2-D array (one
        message per row; its bytes, any dtype) or a list of buffers.  Returns a
        uint64 NumPy array (a list without NumPy, for a list)."""
        try:
            import numpy as np
        except ImportError:
            np = None
        h = any_library()
        if isinstance(rows, (list, tuple)):
            n = len(rows)
            bufs = [_native.Buffer(r) for r in rows]
            ptrs, lens = (_vp * max(n, 1))(), (_i64 * max(n, 1))()
            out = (_u64 * max(n, 1))()
            try:
                for i, b in enumerate(bufs):
                    b.__enter__()
                    ptrs[i], lens[i] = b.address or ctypes.addressof(_EMPTY), b.nbytes
                _check(h.vekaCRCList_8u(ptrs, lens, n, ctypes.byref(self._m), out), "vekaCRCList_8u")
            finally:
                for b in bufs:
                    if b._view is not None:
                        b.__exit__()
            vals = list(out)[:n]
            return np.array(vals, np.uint64) if np is not None else vals
        a = np.asarray(rows)
        if a.ndim != 2:
            raise ValueError("rows must be a 2-D array (one message per row) or a list of buffers, not %d-D" % a.ndim)
        n, length = a.shape[0], a.shape[1] * a.dtype.itemsize
        if n > 2**31 - 1:
            raise ValueError("at most 2**31 - 1 rows in one call")
        if a.shape[1] > 1 and a.strides[1] != a.dtype.itemsize:
            a = np.ascontiguousarray(a)
        out = np.empty(n, np.uint64)
        if n == 0:
            return out
        base = a.ctypes.data if a.size else ctypes.addressof(_EMPTY)
        stride = a.strides[0] if a.size else 0
        _check(h.vekaCRCBatch_8u(base, stride, length, n, ctypes.byref(self._m), out.ctypes.data), "vekaCRCBatch_8u")
        return out

    @staticmethod
    def _bit_array(bits):
        """(the array, its rows as a 2-D uint8 or bool array of one bit per
        byte, each row contiguous), for the bit-row calls."""
        import numpy as np
        a = np.asarray(bits)
        if a.ndim not in (1, 2):
            raise ValueError("bits must be one block (1-D) or one block per row (2-D), not %d-D" % a.ndim)
        rows = a if a.ndim == 2 else a.reshape(1, -1)
        if rows.dtype not in (np.uint8, np.bool_):
            # Integers: one pass for the check (seen unsigned, a negative
            # value is above 1) and one to convert.
            if rows.dtype.kind in "iu":
                bad = rows.size and rows.view(rows.dtype.str.replace("i", "u")).max() > 1
            else:
                bad = rows.size and (rows.min() < 0 or rows.max() > 1)
            if bad:
                raise ValueError("bits must hold only 0 and 1")
            rows = rows.astype(np.uint8)
        if rows.shape[1] > 1 and rows.strides[1] != 1:
            rows = np.ascontiguousarray(rows)
        return a, rows

    @staticmethod
    def _rows_base(rows):
        """The address and stride of a 2-D bit array for the C calls."""
        if rows.size:
            return rows.ctypes.data, rows.strides[0]
        return ctypes.addressof(_EMPTY), 0

    def bit_rows(self, bits):
        """The CRC of each row of one-bit-per-byte values (uint8 or bool 0/1,
        first bit first; 1-D for one row), in one C call: a uint64 array (an
        int for 1-D)."""
        import numpy as np
        a, rows = self._bit_array(bits)
        n, nbits = rows.shape
        out = np.zeros(n, np.uint64)
        if n:
            base, stride = self._rows_base(rows)
            _check(any_library().vekaCRCBitRows_1u(base, stride, nbits, n, ctypes.byref(self._m), out.ctypes.data),
                   "vekaCRCBitRows_1u")
        return out if a.ndim == 2 else int(out[0])

    def attach_bit_rows(self, bits):
        """Each row of one-bit-per-byte values (as for bit_rows) followed by
        the width bits of its CRC, one per element, in the order the model
        sends its register (the most significant first unless refout): a new
        array, uint8 (bool for a bool input), of rows of nbits + width, from
        one C call that copies each row while it reads it."""
        import numpy as np
        a, rows = self._bit_array(bits)
        n, nbits = rows.shape
        out = np.empty((n, nbits + self.width), rows.dtype)
        if n:
            base, stride = self._rows_base(rows)
            _check(any_library().vekaCRCAttachBitRows_1u(base, stride, nbits, n, ctypes.byref(self._m),
                                                         out.ctypes.data, out.strides[0]),
                   "vekaCRCAttachBitRows_1u")
        return out if a.ndim == 2 else out[0]

    def _bit_row_bytes(self, data):
        """The CRC of one row of 0/1 bytes, without NumPy."""
        out = _u64()
        buf = ctypes.create_string_buffer(data, max(len(data), 1))
        _check(any_library().vekaCRCBitRows_1u(buf, 0, len(data), 1, ctypes.byref(self._m), ctypes.byref(out)),
               "vekaCRCBitRows_1u")
        return out.value

    def __repr__(self):
        what = repr(self.name) if self.name else "width=%d, poly=0x%x, init=0x%x, refin=%s, refout=%s, xorout=0x%x" % (
            self.width, self.poly, self.init, self.refin, self.refout, self.xorout)
        return "vekez4.Crc(%s, value=0x%s)" % (what, self.hexdigest())

