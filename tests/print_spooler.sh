#!/bin/sh
# A private print scheduler for the printing tests, a CTest fixture:
#   print_spooler.sh start STATE   starts one and writes the folder it lives in to STATE
#   print_spooler.sh stop STATE    ends it and removes the folder
# Only where no scheduler can run at all does start write "skip: why" to STATE instead.
#
# The folder holds its settings, spool, cache, state and logs; it listens on a
# socket there and nowhere else, and the folder is private to this user, so no
# one else can reach the scheduler (it runs the tests' backend as root). Queues
# are raw: a job reaches the backend, which appends it to the file its device
# URI names, exactly as the program handed it over.
set -eu
action=$1
state=$2
PATH=$PATH:/usr/sbin:/sbin

skip() {
  echo "skip: $1" >"$state"
  echo "The printing tests will be skipped: $1"
  exit 0
}

case $action in
start)
  cupsd=$(command -v cupsd) || skip "no cupsd here (Debian: cups-daemon)"
  command -v lpadmin >/dev/null || skip "no lpadmin here (Debian: cups-client)"
  command -v lpr >/dev/null || skip "no lpr here (Debian: cups-bsd)"
  system_bin=/usr/lib/cups
  [ -d "$system_bin/daemon" ] || skip "no $system_bin/daemon for the scheduler's helpers"
  # cupsd runs its jobs as User, and refuses root; as anyone else it runs as that user.
  if [ "$(id -u)" = 0 ]; then user=lp; else user=$(id -un); fi

  # A short path: a socket's name holds about a hundred bytes.
  dir=$(mktemp -d /tmp/tangle-spooler-XXXXXX)
  mkdir "$dir/etc" "$dir/bin" "$dir/bin/backend" "$dir/spool" "$dir/spool/tmp" "$dir/cache" \
    "$dir/state" "$dir/log" "$dir/jobs"
  for part in "$system_bin"/*; do
    [ "$(basename "$part")" = backend ] || ln -s "$part" "$dir/bin/"
  done
  # Mode 0700: the scheduler runs such a backend as root, which can write anywhere.
  cat >"$dir/bin/backend/tangletest" <<'EOF'
#!/bin/sh
# Without arguments the scheduler asks which devices there are: none to list.
[ $# -eq 0 ] && exit 0
if [ $# -ge 6 ]; then cat -- "$6"; else cat; fi >>"${DEVICE_URI#*:}"
EOF
  chmod 0700 "$dir/bin/backend/tangletest"
  cat >"$dir/etc/cups-files.conf" <<EOF
User $user
ServerRoot $dir/etc
ServerBin $dir/bin
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
FileDevice No
EOF
  # Every operation is open to whoever reaches the socket: only this user can.
  cat >"$dir/etc/cupsd.conf" <<EOF
Listen $dir/cups.sock
Browsing No
WebInterface No
LogLevel warn
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  "$cupsd" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
    </dev/null >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  echo "$dir" >"$state"
  # Ready when it answers; up to a minute on a loaded machine.
  tries=0
  until CUPS_SERVER=$dir/cups.sock lpstat -r 2>/dev/null | grep -q 'is running'; do
    if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
      echo "cupsd ended at its start:"
      cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null || true
      exit 1
    fi
    tries=$((tries + 1))
    if [ $tries -gt 600 ]; then
      echo "cupsd did not answer within a minute"
      exit 1
    fi
    sleep 0.1
  done
  echo "A print scheduler runs in $dir"
  ;;
stop)
  [ -f "$state" ] || exit 0
  dir=$(cat "$state")
  rm -f "$state"
  case $dir in skip:*) exit 0 ;; esac
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    tries=0
    while kill -0 "$pid" 2>/dev/null && [ $tries -lt 300 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop STATE" >&2
  exit 2
  ;;
esac
