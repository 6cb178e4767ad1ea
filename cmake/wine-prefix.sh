#!/bin/sh
# Makes the Wine prefix the tests run in (WINEPREFIX set by the caller): the null display driver
# (windows without any X server), Wine's own fonts (without them no font is found and captions
# clip) and 96 dots per inch, the resolution the windows are laid out for.
set -e
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
if [ -d /usr/share/wine/fonts ]; then
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
fi
wineserver -w
