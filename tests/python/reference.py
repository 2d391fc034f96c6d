"""Bit-at-a-time references, independent of the library."""


def crc_bytes(data, poly, init=0):
    """(init x^(8n) + M x^d) mod P by the shift register, M read MSB first."""
    d = poly.bit_length() - 1
    mask = (1 << d) - 1
    r = init & mask
    for byte in bytes(data):
        for i in range(7, -1, -1):
            top = ((r >> (d - 1)) & 1) ^ ((byte >> i) & 1)
            r = (r << 1) & mask
            if top:
                r ^= poly & mask
    return r


def remainder_bits(bits, g):
    """a(D) D^L mod g(D) by long division, a_0 the highest coefficient, L = deg g."""
    length = g.bit_length() - 1
    r = 0
    for b in list(bits) + [0] * length:
        r = (r << 1) | int(b)
        if (r >> length) & 1:
            r ^= g
    return r


def window_bytes(src, bit_len, src_bit_offset):
    """The bytes holding positions src_bit_offset .. bit_len - 1, every other bit cleared."""
    out = bytearray(src[:(bit_len + 7) // 8])
    for p in range(8 * len(out)):
        if not src_bit_offset <= p < bit_len:
            out[p // 8] &= ~(1 << (p % 8)) & 0xFF
    return bytes(out)
