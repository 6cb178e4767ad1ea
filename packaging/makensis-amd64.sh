#!/bin/sh
# makensis for the 64-bit Unicode stub, chosen before the script sets anything (CPack would split
# the option at its blank).
exec makensis "-XTarget amd64-unicode" "$@"
