#!/usr/bin/env bash
# expect-cases.sh CONFIG RESULTS.xml PATTERN...
# After a CTest run (--output-junit RESULTS.xml): every extended regular
# expression PATTERN must name at least one case that ran and passed, so a case
# that dropped out of a configuration (an option lost, a runner missing) fails
# instead of shrinking the run.  Skipped cases are listed; the suite's guard
# has already failed any skip of a tier this processor can run.
set -euo pipefail
config=$1 xml=$2; shift 2
[ -f "$xml" ] || { echo "error: $config: no CTest results ($xml)" >&2; exit 1; }
names() {  # names of the cases with status $1
  grep -oE "<testcase name=\"[^\"]*\"[^>]*status=\"$1\"" "$xml" | sed -E 's/^<testcase name="([^"]*)".*/\1/; s/  # GetParam.*//' || true
}
ran=$(names run)
fail=0
for pat in "$@"; do
  grep -qE "^($pat)\$" <<<"$ran" || { echo "error: $config: no case matching '$pat' ran and passed" >&2; fail=1; }
done
skipped=$(names notrun)
nrun=$(grep -c . <<<"$ran" || true)
nskip=$(grep -c . <<<"$skipped" || true)
echo "$config: $nrun cases passed, $nskip skipped (tiers this processor cannot run)"
exit $fail
