#!/bin/bash
# Makes sample RTF documents: make.sh OUT [--seed N] [-j N] [--scale F]
# Needs soffice (LibreOffice), abiword and pandoc on PATH, and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ] || [ "${1:0:1}" = "-" ]; then
  echo "usage: $0 OUT [--seed N] [-j N] [--scale F]" >&2
  exit 2
fi
exec python3 "$here/sample_documents.py" "$@"
