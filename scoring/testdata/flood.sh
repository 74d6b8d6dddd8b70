#!/bin/sh
# Reads one number, then writes answer lines without end.
read -r n
exec yes "1 2"
