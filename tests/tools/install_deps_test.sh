#!/usr/bin/env bash
# tools/install-deps against a stand-in apt-get (and sudo): one line while it
# installs, counting what it installs (no Recommends), apt-get's output kept in
# the log and shown only when it fails, nothing at all when nothing is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
case " $* " in
  *" -s "*)
    echo "NOTE: This is only a simulation!"
    [ -n "${FAKE_NOTHING_MISSING:-}" ] && exit 0
    echo "Inst cmake (3.25.1-1 Debian:12/stable [amd64])"
    echo "Inst libcmake-helper1 (1.0 Debian:12/stable [amd64])"
    echo "Inst libsdl2-dev (2.26.5 Debian:12/stable [amd64])"
    # what a simulation with Recommends would add, though none are installed
    case " $* " in *" --no-install-recommends "*) ;; *) echo "Inst recommended (1 Debian:12/stable [amd64])" ;; esac ;;
  *" update "*) seq -f "Get:%g http://deb.debian.org/debian bookworm InRelease" 300 ;;
  *) seq -f "Unpacking package%g ..." 1000; exit "${FAKE_STATUS:-0}" ;;
esac
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/apt-get" "$work/bin/sudo"
log=$work/cache/dosprogs/install-deps.log

run() { PATH="$work/bin:$PATH" XDG_CACHE_HOME="$work/cache" "$here/tools/install-deps" run 2>&1; }
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(run) || fail "installing: exit status $?"
[ "$out" = "tools/install-deps: installing 3 packages (cmake libsdl2-dev) for run; apt-get's output goes to $log" ] ||
  fail "installing said: $(head -n 3 <<<"$out")"
[ "$(wc -l <"$log")" -eq 1300 ] || fail "the log holds $(wc -l <"$log") lines, not apt-get's 1300"

status=0
out=$(FAKE_STATUS=100 run) || status=$?
[ "$status" -ne 0 ] || fail "a failed installation ended with status 0"
grep -qx "Unpacking package1000 ..." <<<"$out" || fail "the failure does not show apt-get's output: $(head -n 3 <<<"$out")"
[ "$(tail -n 1 <<<"$out")" = "tools/install-deps: installing failed; apt-get's output above is also in $log" ] ||
  fail "the failure ends with: $(tail -n 1 <<<"$out")"

out=$(FAKE_NOTHING_MISSING=1 run) || fail "nothing missing: exit status $?"
[ -z "$out" ] || fail "nothing missing, yet it said: $(head -n 3 <<<"$out")"
echo "ok"
