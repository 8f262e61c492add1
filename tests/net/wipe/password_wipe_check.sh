#!/usr/bin/env bash
# Runs the test peer as a helper process whose login replies carry the password back, and
# the freed-block check against it.
# Usage: password_wipe_check.sh <mc_test_peer_server> <password_wipe_check>
set -euo pipefail
body='<?xml version="1.0" encoding="UTF-8" standalone="yes" ?><Login><User id="42" name="admin" lv="7" pw="Wq3vX9zLp2Rt7YbN4mKc8Hd6Fs1Gj5Ae"><TermList /><Captures /><Mics /><Fires /></User></Login>'
coproc PEER { "$1" --installation none "$body"; }
peer_in=${PEER[1]}
read -r port <&"${PEER[0]}"
status=0
"$2" "$port" || status=$?
eval "exec ${peer_in}>&-"
wait "$PEER_PID" || status=1
exit $status
