// The companion's reference: the catalogue model computed one bit at a time,
// written from its definition and sharing nothing with the library.
//
// The register is the model's own shift register (MSB-first form).  Message
// bit i (the window numbering of the library: refin = false takes each byte
// from its most significant bit, refin = true from its least) enters at the
// top; refout reflects the register at the end; xorout is added last.
#ifndef VEKTEST_COMPANION_REFERENCE_H
#define VEKTEST_COMPANION_REFERENCE_H

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace vektest {

struct Model {
    int width;
    uint64_t poly, init;
    bool refin, refout;
    uint64_t xorout;
};

inline uint64_t mask_of(int w) { return w == 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1; }

inline uint64_t reflect_bits(uint64_t v, int w) {
    uint64_t r = 0;
    for (int i = 0; i < w; ++i)
        if ((v >> i) & 1) r |= uint64_t{1} << (w - 1 - i);
    return r;
}

class RefCrc {
public:
    explicit RefCrc(const Model& m) : m_(m), reg_(m.init) {}

    void bit(int b) {
        const int top = static_cast<int>((reg_ >> (m_.width - 1)) & 1) ^ (b & 1);
        reg_ = (reg_ << 1) & mask_of(m_.width);
        if (top) reg_ ^= m_.poly;
    }
    // Bit k (0..7) of byte v in the model's input order.
    static int bit_of(uint8_t v, int k, bool refin) { return refin ? (v >> k) & 1 : (v >> (7 - k)) & 1; }
    void byte(uint8_t v) {
        for (int k = 0; k < 8; ++k) bit(bit_of(v, k, m_.refin));
    }
    void bytes(const uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) byte(p[i]);
    }
    // Bits first .. first + len - 1 of p in the window numbering.
    void window(const uint8_t* p, int64_t first, int64_t len) {
        for (int64_t i = first; i < first + len; ++i) bit(bit_of(p[i / 8], static_cast<int>(i % 8), m_.refin));
    }
    uint64_t value() const { return (m_.refout ? reflect_bits(reg_, m_.width) : reg_) ^ m_.xorout; }

private:
    Model m_;
    uint64_t reg_;
};

inline uint64_t ref_crc(const Model& m, const uint8_t* p, std::size_t n) {
    RefCrc c(m);
    c.bytes(p, n);
    return c.value();
}

// The catalogue's residue: the register after an error-free codeword, before
// xorout, in refout's order.  Appending the CRC leaves xorout * x^w mod P in
// the register: xorout shifted through w zero bits.
inline uint64_t ref_residue(const Model& m) {
    Model z = m;
    z.init = m.xorout;
    z.xorout = 0;
    z.refout = false;
    RefCrc c(z);
    for (int i = 0; i < m.width; ++i) c.bit(0);
    return m.refout ? reflect_bits(c.value(), m.width) : c.value();
}

// Polynomials over GF(2) of degree below 2400, for the constants' checks:
// x^e mod P and floor(x^e / P) by schoolbook long division.
using Poly = std::bitset<2400>;

inline Poly full_poly(const Model& m) {
    Poly p;
    for (int i = 0; i < m.width; ++i) p[i] = (m.poly >> i) & 1;
    p[m.width] = 1;
    return p;
}

// Quotient and remainder of x^e by P (degree w).
inline void divide_xe(std::size_t e, const Poly& p, int w, Poly& q, Poly& r) {
    r.reset();
    q.reset();
    r[e] = 1;
    for (std::size_t i = e + 1; i-- > static_cast<std::size_t>(w);) {
        if (!r[i]) continue;
        q[i - w] = 1;
        r ^= p << (i - w);
    }
}

inline uint64_t low64(const Poly& v) {
    uint64_t out = 0;
    for (int i = 0; i < 64; ++i)
        if (v[i]) out |= uint64_t{1} << i;
    return out;
}

inline uint64_t xpow_mod_ref(std::size_t e, const Model& m) {
    Poly q, r;
    divide_xe(e, full_poly(m), m.width, q, r);
    return low64(r);
}

}  // namespace vektest

#endif
