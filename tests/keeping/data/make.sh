#!/usr/bin/env bash
# Makes the RTF files of this folder from the documents written by hand beside
# them, with Debian 12's LibreOffice (7.4): bash make.sh
set -euo pipefail
cd "$(dirname "$0")"
profile=$(mktemp -d)
for source in *.fodt; do
  soffice -env:UserInstallation=file://$profile --headless --convert-to rtf --outdir . "$source"
done
rm -rf "$profile"
