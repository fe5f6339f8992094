#!/bin/sh
printf '{"content":"abc","qr":[]}\n'
