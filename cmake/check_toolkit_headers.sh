#!/bin/sh
# Toolkit and window-system headers (GTK, GDK, GLib, GIO, WebKit, X11,
# libsecret) belong in the platform folders, linux/ and gtk/, so that the
# rest builds for any platform. Lists every other .h/.cpp file under the given folders that
# includes one and fails if there is any.
#   check_toolkit_headers.sh [-x path]... folder...
# -x exempts one file (a path as the listing prints it): a test that drives a
# real display or session bus.
exempt=""
while [ "$1" = "-x" ]; do
  exempt="$exempt
$2"
  shift 2
done
[ $# -gt 0 ] || { echo "usage: $0 [-x path]... folder..." >&2; exit 2; }
for folder in "$@"; do
  [ -d "$folder" ] || { echo "no folder $folder" >&2; exit 2; }
done
found=$(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](gtk|gdk|glib|gio|webkit2|X11|jsc|libsecret)[/.-]' \
          --include='*.h' --include='*.cpp' --exclude-dir=linux --exclude-dir=gtk "$@" |
        grep -vxF "$exempt" | sort)
[ -z "$found" ] && exit 0
echo "toolkit headers outside linux/ and gtk/ folders:"
echo "$found"
exit 1
