#!/usr/bin/env bash
# Runs the window twice under a virtual display: the second run must see what the first stored.
set -euo pipefail
smoke=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
unset WAYLAND_DISPLAY
run() { timeout 60 xvfb-run -a -s "-screen 0 1600x1000x24" "$smoke" 2>"$home/stderr" || { cat "$home/stderr" >&2; return 1; }; }
first=$(run)
second=$(run)
echo "first: $first"
echo "second: $second"
check() { node -e "const r = JSON.parse(process.argv[1]); process.exit($2 ? 0 : 1)" "$1" || { echo "failed: $2 on $1" >&2; exit 1; }; }
check "$first" 'r.root && r.subtle && r.secure && r.version === "1.5.2" && r.previous === null && r.raw.endsWith("the IPC call used a bytes payload")'
# The light page background #fefdf0 comes out of color-mix(); --excerpt-spin is an @property.
check "$first" 'r.colorMix && [254, 253, 240, 255].every((c, i) => Math.abs(r.background[i] - c) <= 1) && r.registered === "0deg"'
check "$second" 'r.root && r.previous === "seen"'
# A restart by re-exec saves the size the user gave the window, as closing it would.
for run in "$first" "$second"; do
  check "$run" 'r.stateAtRestart.main.width === r.resizedTo[0] && r.stateAtRestart.main.height === r.resizedTo[1]'
done
# Commands travel as script messages, which a page of another origin can send too: it is refused.
check "$first" 'r.foreign.status === 403 && JSON.parse(r.foreign.body) === "Command vault_root not allowed by ACL"'
# Asked again in either message shape, it stays refused.
check "$first" 'r.foreign.again.length === 2 && r.foreign.again.every((f) => f.status === 403 && JSON.parse(f.body) === "Command vault_root not allowed by ACL")'
# Every shape of call and answer the bridge carries.
check "$first" 'r.calls.json[0] === "hi" && r.calls.longBody[0] === true && r.calls.withHeaders[0] === "1.5.2"'
check "$first" 'r.calls.failure.failed === "잘못된 vault 경로입니다: ../outside.md" && r.calls.unknown.failed === "Command no_such_command not found"'
check "$first" 'r.calls.newlineName.failed === "Command vault_root\nx not found"'
# Raw bytes cross the bridge intact both ways: every byte value, past the one-string size.
check "$first" 'r.calls.bytesAnswer[0].isArrayBuffer && r.calls.bytesAnswer[0].size === 70 * 1024 + 3 && r.calls.bytesAnswer[0].firstDifference === -1'
check "$first" 'r.savedBytes.size === 70 * 1024 + 3 && r.savedBytes.firstDifference === -1'
check "$first" 'r.calls.badBase64.status === 400 && JSON.parse(r.calls.badBase64.body) === "invalid bytes payload: Invalid symbol 61, offset 2."'
