#!/bin/sh
printf '{"content":"text","qr":[{"content":"first"},{"content":"second"}]}\n'
