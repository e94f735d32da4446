#!/bin/sh
# Installs the Debian packages the build, the program and the tests need.
# Sourced by scripts/run and scripts/test; does nothing when all are present.
KASTREL_PACKAGES="cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
 qt6-qpa-plugins libgl-dev libsqlite3-dev libxlsxwriter-dev fonts-liberation2 fonts-dejavu-core
 poppler-utils xvfb xauth x11-utils unzip at-spi2-core mdbtools-dev dpkg-dev file lintian"
missing=""
for p in $KASTREL_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Instalando:$missing"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi
