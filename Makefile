# Sweepgraph: `make run` builds and starts the program, `make test` builds and runs every test.
# Both first install whatever system packages are missing (scripts/install-deps.sh).

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CMAKE_ARGS ?=

.PHONY: all deps build run test unit-test sanitize-test package install format clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWEEPGRAPH_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(BUILD)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: starting Sweepgraph on a virtual one (set DISPLAY to use yours)."; \
	  bash scripts/headless-session.sh ./$(BUILD)/sweepgraph; \
	else \
	  ./$(BUILD)/sweepgraph; \
	fi

# Every test: unit tests offscreen, end-to-end tests on a virtual display with a screen-reader
# bus and a sound server (all started and stopped by the test run), then the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	bash scripts/run-tests.sh $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# The Debian package, $(BUILD)/sweepgraph_<version>_<arch>.deb (install it with apt install ./…deb).
package: build
	cmake --build $(BUILD) --target package

# Installs under PREFIX (default /usr/local) with the GNU directory layout.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

unit-test: build
	ctest --test-dir $(BUILD) -L unit --output-on-failure

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
