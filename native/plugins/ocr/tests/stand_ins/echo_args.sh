#!/bin/sh
printf "%s|%s\n" "$#" "$1"
