#!/usr/bin/env bash
# Stands in for the desktop's xdg-open: writes down each address the client asks it to open.
echo "$1" >>"${E2E_OPENED:?}/opened.txt"
