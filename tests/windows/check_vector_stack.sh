#!/usr/bin/env bash
# check_vector_stack.sh OBJDUMP OBJECT...
# Windows x64 keeps the stack 16-byte aligned only, and GCC for MinGW does not
# realign it for the frames it spills vectors into; an aligned 32- or 64-byte
# move (vmovdqa*, vmovap*) of a ymm or zmm register to or from a stack slot
# then faults whenever the slot is not so aligned.  None may appear in the
# tier units, except in a function that aligns its frame itself.
set -euo pipefail
objdump=$1; shift
fail=0
for obj in "$@"; do
  dis=$("$objdump" -d --no-show-raw-insn "$obj")
  bad=$(awk '
    /^[0-9a-f]+ <.*>:$/ { fn = $0; realigned[fn] = 0; next }
    /and +\$0xf+(c0|e0),%r(sp|bp)/ { realigned[fn] = 1 }
    /vmov(dqa(32|64)?|ap[sd]) .*%[yz]mm.*\(%r(sp|bp)\)|vmov(dqa(32|64)?|ap[sd]) .*\(%r(sp|bp)\).*%[yz]mm/ {
      hits[fn] = hits[fn] "\n    " $0 }
    END { for (f in hits) if (!realigned[f]) print f hits[f] }' <<<"$dis")
  if [ -n "$bad" ]; then
    echo "aligned vector moves on the stack in $obj:"; echo "$bad"; fail=1
  fi
done
[ $fail = 0 ] && echo "no aligned ymm/zmm stack access in $# objects"
exit $fail
