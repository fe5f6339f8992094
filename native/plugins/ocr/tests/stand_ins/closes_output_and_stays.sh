#!/bin/sh
printf 'line\n'
exec >&- 2>&-
sleep 60
