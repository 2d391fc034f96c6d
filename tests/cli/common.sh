# Sourced by the tool's test scripts after setting $tool: a scratch directory
# removed on exit, fail (records the failure, goes on) and run (the tool's
# exit status, standard output and standard error in rc, out and err).
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
run() { "$tool" "$@" >"$tmp/out" 2>"$tmp/err"; rc=$?; out=$(cat "$tmp/out"); err=$(cat "$tmp/err"); }
