# Entry points: run, test, build, bench, reliability. Each sets the machine up first.
SHELL := /bin/bash
BUILD_DIR := build
CMAKE_BUILD := $(BUILD_DIR)/cmake
JOBS ?= $(shell nproc)
# ccache keyed on paths relative to each checkout, so worktrees share one cache.
CCACHE := $(shell command -v ccache)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: setup web shell build run test test-shell test-web test-e2e bench reliability clean

setup:
	@scripts/setup

web: setup
	cd web && npm run build

shell: web
	cmake -S shell -B $(CMAKE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_OUTPUT_DIR=$(CURDIR)/$(BUILD_DIR) $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache) > /dev/null
	cmake --build $(CMAKE_BUILD) -j $(JOBS)

build: shell

run: build
	$(BUILD_DIR)/orvane-note

test: build
	$(MAKE) --no-print-directory test-shell test-web test-e2e

test-shell:
	cd $(CMAKE_BUILD) && ctest --output-on-failure -j $(JOBS)

test-web:
	node scripts/style-report.mjs
	cd web && TZ=Asia/Seoul npx vitest run && TZ=America/New_York npx vitest run

test-e2e:
	cd e2e && npx playwright test

bench: setup
	scripts/bench

reliability: build
	scripts/reliability

clean:
	rm -rf $(BUILD_DIR) web/dist
