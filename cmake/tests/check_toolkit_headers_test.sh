#!/bin/sh
# Cases of the toolkit-header check: one file in a fresh tree per case, and
# whether the check refuses it.
#   check_toolkit_headers_test.sh path/to/check_toolkit_headers.sh
check=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0

# case <refused|passes> <file> <line>
case_of() {
  expected=$1 file=$2 line=$3
  tree="$root/tree"
  rm -rf "$tree"
  mkdir -p "$tree/core" "$tree/plugins" "$tree/$(dirname "$file")"
  printf '%s\n' "#pragma once" "$line" "int x;" >"$tree/$file"
  out=$(cd "$tree" && sh "$check" -x plugins/p/tests/display_test.cpp core plugins 2>&1)
  rc=$?
  if [ "$expected" = refused ] && { [ $rc -ne 1 ] || ! printf '%s\n' "$out" | grep -qxF "$file"; }; then
    echo "FAIL: $file with '$line' was not refused (exit $rc): $out"
    failures=$((failures + 1))
  elif [ "$expected" = passes ] && [ $rc -ne 0 ]; then
    echo "FAIL: $file with '$line' was refused (exit $rc): $out"
    failures=$((failures + 1))
  fi
}

mkdir -p "$root/tree"
case_of refused core/app.cpp '#include <X11/Xlib.h>'
case_of refused core/app.h '#include <gtk/gtk.h>'
case_of refused core/app.h '#include <gdk/gdkx.h>'
case_of refused core/app.h '#include <glib.h>'
case_of refused core/app.h '#include <glib-unix.h>'
case_of refused core/app.h '#include <gio/gio.h>'
case_of refused core/app.h '#include <webkit2/webkit2.h>'
case_of refused core/app.h '#include <jsc/jsc.h>'
case_of refused core/app.h '#include <libsecret/secret.h>'
case_of refused core/app.h '  #  include "X11/Xlib.h"'
case_of refused plugins/p/p.cpp '#include <X11/Xlib.h>'
case_of refused plugins/p/tests/other_test.cpp '#include <X11/Xlib.h>'
case_of refused plugins/p/display_test.cpp '#include <X11/Xlib.h>'
case_of passes plugins/p/linux/x11_p.cpp '#include <X11/Xlib.h>'
case_of passes plugins/p/gtk/p.cpp '#include <gtk/gtk.h>'
case_of passes plugins/p/tests/display_test.cpp '#include <X11/Xlib.h>'
case_of passes core/app.cpp '#include <sys/stat.h>'
case_of passes core/app.cpp '#include "core/gtkish.h"'
case_of passes core/app.cpp '// no <X11/Xlib.h> here'
case_of passes core/notes.txt '#include <X11/Xlib.h>'

# A folder that is not there is a mistake of the caller, never a pass.
(cd "$root/tree" && sh "$check" missing >/dev/null 2>&1)
if [ $? -ne 2 ]; then
  echo "FAIL: a missing folder did not stop the check"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "all cases pass"
exit $((failures > 0))
