#!/usr/bin/env bash
# Installs every Debian package the client, its tests and its tools need.
# Idempotent: does nothing (not even apt-get update, nor ask for sudo) when
# all are present. Run by a user who is not root, it asks for the missing
# packages through sudo; nothing else needs root.
set -euo pipefail

PACKAGES=(
  # toolchain: clang compiles (scripts/build.sh), lld links; g++ for the
  # standard library clang uses; clang's sanitizer runtime for the one test
  # program built with AddressSanitizer
  clang libclang-rt-14-dev g++ cmake ninja-build ccache pkg-config lld time
  # tests; unshare (util-linux) and mount give the full-disk tests a small
  # filesystem of their own, in a user namespace, without root; eatmydata
  # spares the tests' scratch databases the disk syncs (scripts/test.sh)
  libgtest-dev libgmock-dev util-linux mount eatmydata
  # Qt 6 (Core, Gui, Widgets, PrintSupport, Network, Xml, Test)
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Qt's own texts in French (file dialogs, standard buttons, context menus)
  qt6-translations-l10n
  # Qt 6 Multimedia (the webcam) and the image plugins (TIFF pictures of the
  # photo drop folder)
  qt6-multimedia-dev qt6-image-formats-plugins
  # Firebird 3: client library and headers, the embedded engine, tools and
  # the server (our tests start private instances of it on loopback)
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  # password hashes (argon2id)
  libsodium-dev
  # the report templates' fonts (Liberation Sans, Serif and Mono) and the
  # PDF tools the report tests read their output with
  fonts-liberation2 poppler-utils
  # the barcodes of reports (EAN-13, Code 128)
  libzint-dev
  # the PDF view of the letter preview (Qt PDF)
  qt6-pdf-dev
  # serial lines (the card terminal, the cheque readers)
  qt6-serialport-dev
  # the biometric terminals' MariaDB database over ODBC (Qt's ODBC driver,
  # unixODBC, the MariaDB driver); the server for the tests, which start
  # private instances of it on loopback
  libqt6sql6-odbc unixodbc odbc-mariadb mariadb-server
  # e-mail: the SMTP client (libcurl); the tests' SMTP server (aiosmtpd) and
  # the certificate they make for it (openssl)
  libcurl4-openssl-dev python3-aiosmtpd openssl
  # the SEPA files' schema validation (the program checks every file it makes)
  libxml2-dev
  # FTP and SFTP transfers go through libcurl (above); the tests' FTP and
  # SFTP servers
  python3-pyftpdlib python3-paramiko
  # zip archives (the GEP import's archives) and workbooks read by the
  # program (foundation_formats_core): ".xlsx" packages through libzip,
  # ".xls" through FreeXL; the tests write their ".xlsx" workbooks with
  # libxlsxwriter
  libzip-dev libfreexl-dev libxlsxwriter-dev
  # the Word letters: the XML parts of their packages (pugixml; the package
  # itself through libzip, above) and the document conversions, LibreOffice
  # run headless (Word to PDF, ".doc", ".dot" and RTF models to DOCX)
  libpugixml-dev libreoffice-writer-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Paquets manquants : ${missing[*]}" >&2
    echo "sudo est absent : installez-les en root (apt-get install ...) ou lancez ce script en root." >&2
    exit 1
  fi
  SUDO=(sudo)
fi
echo "Installation des paquets manquants : ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
# env: sudo does not pass the caller's environment on.
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
