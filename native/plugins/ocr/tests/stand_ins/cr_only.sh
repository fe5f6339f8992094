#!/bin/sh
printf 'abc\rdef'
