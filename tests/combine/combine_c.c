/* vekez4_combine.h from C99: "12345" and "6789" joined give the CRC of
 * "123456789" (CRC-32/MPEG-2 register, 0x0376e6e7). */
#include <stdio.h>

#include "vekez4.h"
#include "vekez4_combine.h"

int main(void) {
    const uint8_t msg[] = "123456789";
    uint32_t a = 0, b = 0;
    if (veksCRC_8u(msg, 5, 0x104C11DB7u, NULL, 0xFFFFFFFFu, &a) != 0) return 1;
    if (veksCRC_8u(msg + 5, 4, 0x104C11DB7u, NULL, 0xFFFFFFFFu, &b) != 0) return 1;
    const uint32_t ab = vekCRCCombine(a, b, 4, 0x104C11DB7u, 0xFFFFFFFFu);
    printf("%08x\n", (unsigned)ab);
    return ab == 0x0376e6e7u ? 0 : 1;
}
