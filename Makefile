# make run    builds Quilbo and starts it under Wine (installs what is missing)
# make test   builds everything and runs every test (installs what is missing)
# make build  only builds: native core, Windows x64 and x86, the optimised script runner
# make bench  runs the benchmarks (optimised builds only)
SHELL := /bin/bash
JOBS ?= 2
FUZZ_SECONDS ?= 20

.PHONY: all deps build build-native build-release build-win64 build-win32 test test-native test-win64 fuzz-smoke run bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps build-native build-release build-win64 build-win32

build-native:
	cmake --preset native >/dev/null
	cmake --build --preset native -j$(JOBS)

# Only the script runner and the native benchmarks, optimised, without sanitizers.
build-release:
	cmake --preset release >/dev/null
	cmake --build --preset release -j$(JOBS)

build-win64:
	cmake --preset win64 >/dev/null
	cmake --build --preset win64 -j$(JOBS)

build-win32:
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j$(JOBS)

test: build
	@scripts/run-tests.sh $(FUZZ_SECONDS)

test-native: deps build-native
	ctest --preset native

test-win64: deps build-win64
	ctest --preset win64

run: deps build-win64
	@scripts/run-quilbo.sh

bench: deps build-release build-win64
	@scripts/run-bench.sh

clean:
	rm -rf build
