# Sourced by the performance scripts: build_bench [PURPOSE...] installs what they need (and the
# extra install-deps.sh purposes named) and builds build-bench/, the bench preset: Release, no
# tests. VEILBOX_JOBS sets how many jobs run at once (default: one per core).
build_bench() {
  scripts/install-deps.sh build bench "$@"
  cmake --preset bench >/dev/null
  cmake --build --preset bench --parallel "${VEILBOX_JOBS:-$(nproc)}" >/dev/null
}
