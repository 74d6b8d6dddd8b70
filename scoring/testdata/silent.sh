#!/bin/sh
# Reads its numbers and answers none, as a program whose output sits in a
# buffer it never flushes.
while read -r n; do :; done
