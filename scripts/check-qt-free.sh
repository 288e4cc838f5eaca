#!/usr/bin/env bash
# Fails, naming the lines, when a file of the layers the command line is built from includes a Qt
# header: `korvane` runs its commands without loading Qt.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

folders=(src/models src/platform src/services src/cli)
# <QString>, <QtCore/...>, <qglobal.h>, <QCoro...>, <qcoro/...>, and the same in quotes.
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z0-9_]*[>"./]|q[a-z0-9_]*\.h[>"]|qcoro)'
if grep -rnE --include='*.cpp' --include='*.h' "$pattern" "${folders[@]}"; then
    echo "check-qt-free: the lines above include Qt in ${folders[*]}, which must build without it" >&2
    exit 1
fi
echo "check-qt-free: ${folders[*]} include no Qt header"
