#!/usr/bin/env bash
# Starts or stops a private system D-Bus and an avahi-daemon that answers on the loopback
# interface only. Meant to run inside a private network and mount namespace (unshare --net
# --mount), where /run is a fresh tmpfs: nothing here touches the machine's own daemons and no
# packet leaves the namespace.
#   bonjour_daemons.sh start DIR    writes its files into DIR, prints the bus address
#   bonjour_daemons.sh stop DIR
set -euo pipefail
command=$1
dir=$2

case "$command" in
start)
  mkdir -p "$dir" /run/dbus /run/avahi-daemon
  cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  cat >"$dir/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
  dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid >"$dir/dbus.pid"
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system_bus_socket"
  avahi-daemon -f "$dir/avahi.conf" --no-drop-root --no-chroot -D
  # The parent returns once the daemon has set up; confirm it runs (bounded).
  for _ in $(seq 100); do
    avahi-daemon -c 2>/dev/null && exit 0
    sleep 0.05
  done
  echo "avahi-daemon did not start" >&2
  exit 1
  ;;
stop)
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system_bus_socket"
  avahi-daemon -k 2>/dev/null || true
  if [ -f "$dir/dbus.pid" ]; then kill "$(cat "$dir/dbus.pid")" 2>/dev/null || true; fi
  ;;
esac
