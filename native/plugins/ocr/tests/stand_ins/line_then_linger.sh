#!/bin/sh
printf "line\n"
sleep 60
