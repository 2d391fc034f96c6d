"""The named CRCs: the companion library's catalogue (vekaGetCatalogue), with
the few names of catalogue.def (the same file vekcrc compiles in) in front.

Names and aliases are matched without regard to case: "crc24a", "CRC24A" and
"CRC-24/LTE-A" are one CRC.  CATALOGUE holds the models the CRC class and
crc() compute (non-reflected, width 3 to 32, computed through the module on
g x^s, s = (-width) mod 8, and shifted right by s); vekez4.Crc takes every name.
"""

import collections
import functools
import os
import re

from . import _any

Params = collections.namedtuple("Params", "name poly width init xorout check aliases length_suffix")
Params.__doc__ = """A named CRC: poly with its leading term (its degree is width), register
preset init, final XOR xorout, check = the CRC of b"123456789"; length_suffix:
the input's length is appended as coreutils cksum appends it."""

_LINE = re.compile(r'^VEK_(OWN|TAG|ALIAS|CKSUM)\((.*)\)\s*$')


def _local():
    """The entries of catalogue.def: (kind, name, model or None, own parameters or None)."""
    out = []
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "catalogue.def"), encoding="ascii") as f:
        for line in f:
            m = _LINE.match(line)
            if not m:
                continue
            args = [a.strip() for a in m.group(2).split(",")]
            if m.group(1) == "OWN":
                name, width, poly, init, xorout, check, aliases = args
                own = (int(width), int(poly, 16), int(init, 16), int(xorout, 16), int(check, 16),
                       tuple(aliases.strip('"').split()))
                out.append(("OWN", name.strip('"'), None, own))
            else:
                out.append((m.group(1), args[0].strip('"'), args[1].strip('"'), None))
    return tuple(out)


_LOCAL = _local()


def local_model(name):
    """(tag, width, poly, init, refin, refout, xorout) of a name of catalogue.def, or None."""
    u = name.upper()
    for kind, n, model, own in _LOCAL:
        if kind == "OWN" and (n.upper() == u or u in (a.upper() for a in own[5])):
            width, poly, init, xorout = own[:4]
            return n, width, poly, init, False, False, xorout
        if n.upper() == u:
            if kind == "CKSUM":
                raise ValueError("%r appends the input's length as cksum does: vekez4.crc(data, %r) computes it, "
                                 "Crc('CRC-32/CKSUM') the CRC alone" % (name, name))
            for e in _any.ANY_CATALOGUE():
                if e[0].upper() == model.upper():
                    tag = e[1] if kind == "ALIAS" else n
                    return (tag,) + tuple(e[2:3]) + (e[5], e[6], e[3], e[4], e[7])
    return None


def _build():
    entries, by_name, other = [], {}, {}
    models = collections.OrderedDict()
    for name, primary, w, ri, ro, poly, init, xorout, check, _res in _any.ANY_CATALOGUE():
        models.setdefault(primary, [w, ri, ro, poly, init, xorout, check, []])[7].append(name)
    local_names = {n.upper() for _k, n, _m, _o in _LOCAL}
    extra = collections.defaultdict(list)
    for kind, n, model, _own in _LOCAL:
        if kind == "ALIAS":
            extra[model.upper()].append(n)
    for kind, n, model, own in _LOCAL:
        if kind == "OWN":
            w, poly, init, xorout, check, aliases = own
            entries.append(Params(n, poly | 1 << w, w, init, xorout, check, aliases, False))
        elif kind in ("TAG", "CKSUM"):
            w, ri, ro, poly, init, xorout, check, _names = models[model] if model in models else [None] * 8
            if kind == "CKSUM":  # the check value with cksum's length byte, 9, folded in
                c = _any.Crc(width=w, poly=poly, init=init, xorout=xorout)
                check = c.combine(c.crc(b"123456789"), c.crc(b"\x09"), 1)
            entries.append(Params(n, poly | 1 << w, w, init, xorout, check, (), kind == "CKSUM"))
    for primary, (w, ri, ro, poly, init, xorout, check, names) in models.items():
        aliases = tuple(a for a in names[1:] if a.upper() not in local_names) + tuple(extra[primary.upper()])
        if ri or ro or w > 32:
            for a in (primary,) + aliases:
                other[a.upper()] = (primary, w, ri or ro)
            continue
        entries.append(Params(primary, poly | 1 << w, w, init, xorout, check, aliases, False))
    for p in entries:
        for n in (p.name,) + p.aliases:
            by_name[n.upper()] = p
    return tuple(entries), by_name, other


# Made on first use, not on import: the models come from the companion
# library, and the module's own functions work without it.  A failed build
# (no companion) is not cached, so a later call may find one.
_tables = functools.lru_cache(maxsize=1)(_build)


def __getattr__(name):
    if name == "CATALOGUE":
        return _tables()[0]
    raise AttributeError("module %r has no attribute %r" % (__name__, name))


def lookup(name):
    """The Params of a name or alias (any case) that CRC and crc() compute;
    ValueError, saying why, if none."""
    if not isinstance(name, str):
        raise TypeError("a CRC name is a str, not %r" % (name,))
    _entries, by_name, other = _tables()
    p = by_name.get(name.upper())
    if p is not None:
        return p
    o = other.get(name.upper())
    if o is not None:
        primary, w, reflected = o
        why = "a reflected CRC (least significant bit first)" if reflected else "wider than 32 bits"
        raise ValueError("%r (%s) is %s, which the module's CRC class does not compute: use vekez4.Crc(%r)"
                         % (name, primary, why, name))
    raise ValueError("unknown CRC %r (vekez4.CATALOGUE and vekez4.names() list the names)" % name)


def names():
    """Every name vekez4.Crc takes, the tool's own first."""
    own = [n for k, n, _m, _o in _LOCAL if k != "CKSUM"]
    own += [a for k, _n, _m, o in _LOCAL if k == "OWN" for a in o[5]]
    seen = {n.upper() for n in own}
    return tuple(own) + tuple(e[0] for e in _any.ANY_CATALOGUE() if e[0].upper() not in seen)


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
            msg += (": 0x%X looks like the reflected form of 0x%X; a reflected CRC is vekez4.Crc(width=%d, "
                    "poly=0x%X, refin=True, ...) or a name such as vekez4.Crc('CRC-32/ISO-HDLC')"
                    % (poly, normal, w, normal & ((1 << w) - 1)))
        elif poly & 1:
            msg += ": did you leave out the leading term? try 0x%X" % (poly | (1 << w))
            if w == 8:
                msg += " (or 0x%X for a 32-bit CRC)" % (poly | (1 << 32))
    return msg
