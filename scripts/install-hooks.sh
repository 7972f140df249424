#!/usr/bin/env bash
# Installs scripts/pre-commit as this clone's Git pre-commit hook.
set -euo pipefail
cd "$(dirname "$0")/.."
hooks=$(git rev-parse --git-path hooks)
mkdir -p "$hooks"
ln -sf "$(pwd)/scripts/pre-commit" "$hooks/pre-commit"
echo "Installed $hooks/pre-commit -> scripts/pre-commit"
