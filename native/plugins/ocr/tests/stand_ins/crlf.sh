#!/bin/sh
printf 'abc\r\nnext\r\n'
