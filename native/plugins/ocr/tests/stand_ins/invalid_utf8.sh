#!/bin/sh
printf 'a\377b\342\202x\n'
