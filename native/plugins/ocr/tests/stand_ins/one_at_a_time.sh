#!/bin/sh
if mkdir "$1/lock" 2>/dev/null; then
  printf "alone\n"
  sleep 0.2
  rmdir "$1/lock"
else
  printf "overlap\n"
fi
