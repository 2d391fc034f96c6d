"""The shared library through ctypes: finding it, its prototypes, buffers and statuses."""

import ctypes
import os
import sys
import threading
import warnings

__all__ = [
    "VekException", "VekError", "VekStatusPolyMismatch", "VekStatusBadLength",
    "VekStatusNullPointer", "VekStatusBadBitOffset", "VekStatusBadPolyDegree",
    "VekStatusNoOptPolyWarning", "load_library", "library_path",
]


# ---------------------------------------------------------------------------
# Statuses.  Every negative status raises its own class; all derive from
# VekError (a ValueError: each one names a bad argument).  The one positive
# status, a warning whose result is valid, is issued through `warnings`.

class VekException(Exception):
    """Base of everything the library reports; `status` holds the number."""
    status = None


class VekError(VekException, ValueError):
    """A negative status: the call failed and produced nothing."""


class VekStatusPolyMismatch(VekError):
    status = -5


class VekStatusBadLength(VekError):
    status = -6


class VekStatusNullPointer(VekError):
    status = -8


class VekStatusBadBitOffset(VekError):
    status = -32


class VekStatusBadPolyDegree(VekError):
    status = -228


class VekStatusNoOptPolyWarning(VekException, UserWarning):
    status = 53


_BY_STATUS = {c.status: c for c in (VekStatusPolyMismatch, VekStatusBadLength, VekStatusNullPointer,
                                    VekStatusBadBitOffset, VekStatusBadPolyDegree,
                                    VekStatusNoOptPolyWarning)}


def check(status, what):
    """Raises the class of a negative status, warns on a positive one."""
    if status == 0:
        return
    cls = _BY_STATUS.get(status)
    if status > 0:
        warnings.warn((cls or VekException)("%s: status %d" % (what, status)), stacklevel=3)
        return
    if cls is None:
        err = VekError("%s: status %d" % (what, status))
        err.status = status
        raise err
    raise cls("%s: status %d" % (what, status))


# ---------------------------------------------------------------------------
# Types of the header.

class OptPoly(ctypes.Structure):
    """vekCRCOptPoly: the folding constants of one polynomial."""
    _fields_ = [("poly", ctypes.c_uint64), ("mu", ctypes.c_uint64), ("k", ctypes.c_uint32 * 19)]


class LibVersion(ctypes.Structure):
    _fields_ = [("major", ctypes.c_int32), ("minor", ctypes.c_int32), ("update", ctypes.c_int32),
                ("revision", ctypes.c_int32), ("targetCode", ctypes.c_char * 4),
                ("name", ctypes.c_char_p), ("version", ctypes.c_char_p), ("buildDate", ctypes.c_char_p)]


_u8p = ctypes.c_void_p
_i32 = ctypes.c_int32
_u32p = ctypes.POINTER(ctypes.c_uint32)
_PROTOTYPES = {
    "vekeGetLibVersion": (ctypes.POINTER(LibVersion), []),
    "veksCRC_8u": (_i32, [_u8p, _i32, ctypes.c_uint64, ctypes.POINTER(OptPoly), ctypes.c_uint32, _u32p]),
    "veksGenCRCOptPoly_8u": (_i32, [ctypes.c_uint64, ctypes.POINTER(OptPoly)]),
}
for _name in ("CRC16", "CRC24a", "CRC24b", "CRC24c"):
    _PROTOTYPES["veks%s_8u" % _name] = (_i32, [_u8p, _i32, _u32p])
    _PROTOTYPES["veks%s_1u" % _name] = (_i32, [_u8p, _i32, _u8p, _i32, _i32])


# ---------------------------------------------------------------------------
# Finding the library.

if sys.platform == "win32":
    _NAMES = ("vekez4.dll",)
    _BUILD_TREES = ("build/windows/bin",)
else:
    _NAMES = ("libvekez4.so.2026", "libvekez4.so")
    _BUILD_TREES = ("build/gcc", "build/sample")

_lock = threading.Lock()
_lib = None
_path = None


def _candidates():
    """Directories to look in after the explicit choices, in order."""
    here = os.path.dirname(os.path.abspath(__file__))
    dirs = [here]
    try:  # written by the install rules: the library's directory relative to the package
        from . import _install
        dirs.append(os.path.normpath(os.path.join(here, _install.LIBDIR)))
    except ImportError:
        pass
    top = os.path.dirname(os.path.dirname(here))  # python/vekez4 -> the source tree
    dirs += [os.path.join(top, b) for b in _BUILD_TREES]
    return dirs


def _open(path):
    lib = ctypes.CDLL(path)
    for name, (res, args) in _PROTOTYPES.items():
        fn = getattr(lib, name)
        fn.restype = res
        fn.argtypes = args
    return lib


def load_library(path=None):
    """Loads the library and returns its ctypes handle.

    Order: `path`; the file named by the environment variable VEKEZ4_LIBRARY;
    the package's own directory; the installed library directory relative to
    the package; the build trees of the source checkout (build/gcc, build/sample); the system
    loader.  An explicit `path` replaces a library loaded before; an explicit
    choice that cannot be loaded raises OSError instead of falling through.
    """
    global _lib, _path
    with _lock:
        if path is None and _lib is not None:
            return _lib
        if path is None:
            path = os.environ.get("VEKEZ4_LIBRARY") or None
        if path is not None:
            _lib, _path = _open(os.fspath(path)), os.path.abspath(os.fspath(path))
            return _lib
        for d in _candidates():
            for name in _NAMES:
                full = os.path.join(d, name)
                if os.path.exists(full):
                    _lib, _path = _open(full), full
                    return _lib
        errors = []
        for name in _NAMES:
            try:
                _lib, _path = _open(name), name
                return _lib
            except OSError as e:
                errors.append(str(e))
        raise OSError("vekez4: library not found (set VEKEZ4_LIBRARY to its path): " + "; ".join(errors))


def lib():
    return _lib if _lib is not None else load_library()


def library_path():
    """The file the library was loaded from (a bare name if the system loader found it)."""
    lib()
    return _path


# ---------------------------------------------------------------------------
# Buffers: the address of any object with the buffer protocol, without a copy
# when it is C-contiguous; other layouts are copied in C (row-major) order, the
# order of bytes(memoryview(obj)).

class _PyBuffer(ctypes.Structure):
    _fields_ = [("buf", ctypes.c_void_p), ("obj", ctypes.c_void_p), ("len", ctypes.c_ssize_t),
                ("itemsize", ctypes.c_ssize_t), ("readonly", ctypes.c_int), ("ndim", ctypes.c_int),
                ("format", ctypes.c_char_p), ("shape", ctypes.c_void_p), ("strides", ctypes.c_void_p),
                ("suboffsets", ctypes.c_void_p), ("internal", ctypes.c_void_p)]


_PyBUF_WRITABLE = 0x0001
_PyBUF_C_CONTIGUOUS = 0x0038
_get_buffer = ctypes.pythonapi.PyObject_GetBuffer
_get_buffer.argtypes = [ctypes.py_object, ctypes.POINTER(_PyBuffer), ctypes.c_int]
_get_buffer.restype = ctypes.c_int
_release_buffer = ctypes.pythonapi.PyBuffer_Release
_release_buffer.argtypes = [ctypes.POINTER(_PyBuffer)]
_release_buffer.restype = None


class Buffer:
    """with Buffer(obj) as b: b.address, b.nbytes -- the object's bytes, pinned.

    writable=True demands a writable C-contiguous buffer (it is written in
    place, so no copy can stand in for it)."""

    __slots__ = ("_obj", "_view", "_keep", "_writable", "address", "nbytes")

    def __init__(self, obj, writable=False):
        self._obj = obj
        self._writable = writable
        self._view = None
        self._keep = None

    def __enter__(self):
        view = _PyBuffer()
        flags = _PyBUF_C_CONTIGUOUS | (_PyBUF_WRITABLE if self._writable else 0)
        try:
            _get_buffer(self._obj, ctypes.byref(view), flags)
        except (BufferError, ValueError) as e:  # NumPy says ValueError
            if self._writable:
                raise BufferError("the destination must be a writable C-contiguous buffer: %s" % e) from e
            # Not C-contiguous: a copy in C order, pinned the same way.
            self._keep = memoryview(self._obj).tobytes()
            _get_buffer(self._keep, ctypes.byref(view), _PyBUF_C_CONTIGUOUS)
        self._view = view
        self.address = view.buf
        self.nbytes = view.len
        return self

    def __exit__(self, *exc):
        _release_buffer(ctypes.byref(self._view))
        self._view = None
        self._keep = None
        return False


# ---------------------------------------------------------------------------
# The batch helper (_batch.c, built as libvekez4batch*.so): the per-row loops
# in C, handed veksCRC_8u as a function pointer.  Looked for in the package's
# own directory (pip builds it there), then beside the library (CMake builds
# and installs it there too); without it the loops run in Python.

_batch = None
_batch_tried = False


def batch():
    """The helper's ctypes handle, or None where it was not built."""
    global _batch, _batch_tried
    with _lock:
        if _batch_tried:
            return _batch
        _batch_tried = True
    lib()
    dirs = [os.path.dirname(os.path.abspath(__file__)), os.path.dirname(os.path.abspath(_path))]
    for d in dirs:
        try:
            names = sorted(n for n in os.listdir(d) if n.startswith("libvekez4batch") and n.endswith(".so"))
        except OSError:
            continue
        for n in names:
            try:
                h = ctypes.CDLL(os.path.join(d, n))
            except OSError:
                continue
            vp = ctypes.c_void_p
            h.vekez4_batch_rows.restype = ctypes.c_int32
            h.vekez4_batch_rows.argtypes = [vp, vp, ctypes.c_int64, ctypes.c_int64, ctypes.c_int32,
                                            ctypes.c_uint64, vp, ctypes.c_uint32, vp]
            with _lock:
                _batch = h
            return h
    return None


def _generic_address():
    return ctypes.cast(lib().veksCRC_8u, ctypes.c_void_p).value


def batch_rows(a, length, poly, rec, init, out):
    """CRCs of the rows of the C-contiguous 2-D uint8 array a into the uint32
    array out; None if there is no helper (or rows are too long for one call)."""
    h = batch()
    if h is None or length > (1 << 31) - 1:
        return None
    check(h.vekez4_batch_rows(_generic_address(), a.ctypes.data, a.shape[0], a.strides[0], length, poly,
                              ctypes.addressof(rec), init, out.ctypes.data), "veksCRC_8u")
    return out

