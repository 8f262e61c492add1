#!/usr/bin/env bash
# Runs the test peer as a helper process and the C program against it.
# Usage: c_header_check.sh <mc_test_peer_server> <mc_c_header_check>
set -euo pipefail
coproc PEER { "$1"; }
peer_in=${PEER[1]}
read -r port <&"${PEER[0]}"
status=0
"$2" "$port" || status=$?
eval "exec ${peer_in}>&-"  # the peer serves until its input ends
wait "$PEER_PID" || status=1
exit $status
