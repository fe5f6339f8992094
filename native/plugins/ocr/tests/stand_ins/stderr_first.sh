#!/bin/sh
echo 'Estimating resolution as 70' >&2
sleep 0.3
printf '{"content":"abc"}\n'
