#!/bin/sh
sleep 60 &
echo $! > "$1"
wait
