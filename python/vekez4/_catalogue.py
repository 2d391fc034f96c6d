"""The named CRCs, read from catalogue.def: the same table vekcrc compiles in.

Names and aliases are matched without regard to case: "crc24a", "gCRC24A" and
"CRC-24/LTE-A" are one CRC.  Widths that are not a multiple of 8 (gCRC11,
gCRC6) are computed on g x^s, s = (-width) mod 8, and shifted right by s.
"""

import collections
import os
import re

Params = collections.namedtuple("Params", "name poly width init xorout check aliases length_suffix")
Params.__doc__ = """A named CRC: poly with its leading term (its degree is width), register
preset init, final XOR xorout, check = the CRC of b"123456789"; length_suffix:
the input's length is appended as coreutils cksum appends it."""

_ENTRY = re.compile(r'^VEK_(CRC|CKSUM)\("([^"]+)",\s*(0x[0-9A-Fa-f]+),\s*(0x[0-9A-Fa-f]+),\s*(0x[0-9A-Fa-f]+),'
                    r'\s*(0x[0-9A-Fa-f]+),\s*"([^"]*)"\)\s*$')
_REFLECTED = re.compile(r'^VEK_REFLECTED\("([^"]*)"\)\s*$')


def _load():
    entries, by_name, reflected = [], {}, set()
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "catalogue.def"), encoding="ascii") as f:
        for line in f:
            m = _ENTRY.match(line)
            if m:
                kind, name, poly, init, xorout, check, aliases = m.groups()
                poly = int(poly, 16)
                p = Params(name, poly, poly.bit_length() - 1, int(init, 16), int(xorout, 16), int(check, 16),
                           tuple(aliases.split()), kind == "CKSUM")
                entries.append(p)
                for n in (name,) + p.aliases:
                    by_name[n.upper()] = p
                continue
            m = _REFLECTED.match(line)
            if m:
                reflected.update(n.upper() for n in m.group(1).split())
    return tuple(entries), by_name, frozenset(reflected)


CATALOGUE, _BY_NAME, _REFLECTED_NAMES = _load()


def lookup(name):
    """The Params of a name or alias (any case); ValueError, saying why, if none."""
    if not isinstance(name, str):
        raise TypeError("a CRC name is a str, not %r" % (name,))
    p = _BY_NAME.get(name.upper())
    if p is not None:
        return p
    if name.upper() in _REFLECTED_NAMES:
        raise ValueError("%r is a reflected CRC (least significant bit first); vekez4 computes non-reflected "
                         "CRCs only" % name)
    raise ValueError("unknown CRC %r (vekez4.CATALOGUE lists the names)" % name)


def poly_error(poly):
    """What is wrong with a polynomial the library does not take, as vekcrc says it; None if nothing."""
    d = poly.bit_length() - 1
    if d in (8, 16, 24, 32):
        return None
    if poly < 2:
        return "polynomial 0x%X has degree %s, not 8, 16, 24 or 32" % (poly, "-infinity" if poly == 0 else "0")
    msg = "polynomial 0x%X has degree %d, not 8, 16, 24 or 32" % (poly, d)
    if d < 32:
        w = 8 if d < 8 else 16 if d < 16 else 24 if d < 24 else 32
        if poly & 1 == 0 and d == w - 1:
            normal = int(format(poly, "0%db" % w)[::-1], 2) | (1 << w)
            msg += (": 0x%X looks like the reflected form of 0x%X, and vekez4 computes non-reflected CRCs only, "
                    "which differ from reflected ones" % (poly, normal))
        elif poly & 1:
            msg += ": did you leave out the leading term? try 0x%X" % (poly | (1 << w))
            if w == 8:
                msg += " (or 0x%X for a 32-bit CRC)" % (poly | (1 << 32))
    return msg
