#!/bin/sh
printf 'first\nsecond\n'
