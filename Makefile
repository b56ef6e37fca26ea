# Sweepgraph: `make run` builds and starts the program, `make test` builds and runs every test.
# Both first install whatever system packages are missing (scripts/install-deps.sh): `run` and
# `build` only what building and running need, `test` the test tools as well.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WASM_BUILD ?= build-wasm
WEB_BUILD  ?= build-web
# The browser build's page: one folder of static files.
WEB_PAGE   ?= $(BUILD)/web
CMAKE_ARGS ?=

.PHONY: all deps test-deps build build-tests run check test unit-test sanitize-test package install format clean web serve

all: build

deps:
	@bash scripts/install-deps.sh run

test-deps:
	@bash scripts/install-deps.sh test

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWEEPGRAPH_WERROR=ON

# The program alone: neither the tests nor the benchmarks, whose libraries `deps` does not install.
build: deps
	$(CONFIGURE) -DSWEEPGRAPH_TESTS=OFF -DSWEEPGRAPH_BENCHMARKS=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD)

build-tests: test-deps
	$(CONFIGURE) -DSWEEPGRAPH_TESTS=ON -DSWEEPGRAPH_BENCHMARKS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: starting Sweepgraph on a virtual one (set DISPLAY to use yours)."; \
	  bash scripts/headless-session.sh ./$(BUILD)/sweepgraph; \
	else \
	  ./$(BUILD)/sweepgraph; \
	fi

# The quick lane while editing: the unit tests offscreen (the soaks at a hundredth of their length),
# the command line and the layer checks, on the normal build only. No display, no services.
check: build-tests
	SWEEPGRAPH_SOAK_SCALE=0.01 ctest --test-dir $(BUILD) -L 'unit|cli|layers' -j2 --output-on-failure --timeout 300

# Every test: unit tests offscreen, end-to-end tests on a virtual display with a screen-reader
# bus and a sound server (all started and stopped by the test run), then the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz corpora, the Qt-free unit tests
# built with emscripten and run under Node, and the browser build's page in Chromium.
test: build-tests
	bash scripts/run-tests.sh $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WASM_BUILD) $(WEB_BUILD)

# The Debian package, $(BUILD)/sweepgraph_<version>_<arch>.deb (install it with apt install ./…deb).
# dpkg-shlibdeps comes with the test tools.
package: test-deps build
	cmake --build $(BUILD) --target package

# Installs under PREFIX (default /usr/local) with the GNU directory layout.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The program in the browser, built with Debian's emscripten: the page in $(WEB_PAGE).
web:
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSWEEPGRAPH_WERROR=ON \
	  -DSWEEPGRAPH_WEB_PAGE_DIR=$(abspath $(WEB_PAGE))
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD)
	@echo "The page is in $(WEB_PAGE)/ (make serve shows it)."

# Serves the page on this machine only, as a static host should (scripts/serve.py: the types, what
# is cached, compression).
WEB_PORT ?= 8000
serve:
	@test -f $(WEB_PAGE)/index.html || { echo "No page in $(WEB_PAGE)/: run make web first."; exit 1; }
	python3 scripts/serve.py --port $(WEB_PORT) $(WEB_PAGE)

unit-test: build-tests
	ctest --test-dir $(BUILD) -L unit --output-on-failure

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WASM_BUILD) $(WEB_BUILD)
