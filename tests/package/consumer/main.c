/* An outside program: the CRC24a of the check string and the version. */
#include <stdio.h>

#include "vekez4.h"

int main(void) {
    static const uint8_t check[] = "123456789";
    uint32_t crc = 0;
    if (veksCRC24a_8u(check, 9, &crc) != vekStatusOk || crc != 0xCDE703) {
        printf("wrong CRC24a %06x\n", (unsigned)crc);
        return 1;
    }
    printf("%s %06x\n", vekeGetLibVersion()->version, (unsigned)crc);
    return 0;
}
