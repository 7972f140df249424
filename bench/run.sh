#!/usr/bin/env bash
# Builds the benchmarks and runs them all against the local simulator; prints
# one table of medians with the physical limit and the budget of each figure.
# Options: see bench/run.py --help (e.g. --quick for a shorter run).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
exec python3 bench/run.py "$@"
