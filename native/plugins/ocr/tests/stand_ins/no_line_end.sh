#!/bin/sh
printf '{"content":"abc"}'
