#!/usr/bin/env bash
# One person's desktop session, run inside its own dbus-run-session: registers the component
# programs in this session's XDG_DATA_HOME (as their install step does), starts the client and
# hands stdin/stdout to the accessibility driver.
#   client_session.sh BAZVIN BAZVINDL BAZVINUL CLIENT_LOG PID_FILE DRIVER REPLY_PIPE
set -euo pipefail
bazvin=$1 dl=$2 ul=$3 client_log=$4 pid_file=$5 driver=$6 replies=$7
"$dl" --regserver >&2
"$ul" --regserver >&2
"$bazvin" >>"$client_log" 2>&1 &
echo $! >"$pid_file"
/usr/bin/python3 "$driver" "$replies"
