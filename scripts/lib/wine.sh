# Sourced by the scripts that run wine: the one environment every wine run of ours gets. No
# chatter; no crash debugger (with it, a crash could exit 0 and a crashing test pass); no .NET or
# HTML engine to install; no menu entries and icons on the host for what a test or the setup
# program installs. $wine and $wineserver name wine's own programs. WINEPREFIX is the caller's.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
