# Sourced by the build and test scripts: the folder the build goes to. The sanitizer build
# has a folder of its own.
if [[ "${DUZARER_SANITIZE:-0}" == 1 ]]; then
  export DUZARER_BUILD_DIR=build-sanitize
else
  export DUZARER_BUILD_DIR=build
fi
