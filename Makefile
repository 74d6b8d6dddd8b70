# The two set-up commands, and the other jobs around the programs.
#   make demo   build in release mode and run the programs on a short stream
#   make test   build and run every test
.POSIX:
MAKEFLAGS += --no-print-directory
.PHONY: all deps demo test build release install package clean

BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= 2

all: release

deps:
	@tools/install-deps

release: deps
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DNUMBERSTREAM_TESTS=OFF >/dev/null
	cmake --build $(BUILD)/release -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD)/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD)/test -j $(JOBS)

demo: release
	@tools/demo $(BUILD)/release

test: build
	ctest --test-dir $(BUILD)/test -j $(JOBS) --output-on-failure

install: release
	cmake --install $(BUILD)/release --prefix $(PREFIX)

package: release
	cmake --build $(BUILD)/release -j $(JOBS) --target package

clean:
	rm -rf $(BUILD)
