# Thin wrapper over the CMake presets. `make run` plays, `make test` tests; both install deps first.
.PHONY: all deps build release test run bench clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release

test: build
	@ctest --preset dev

# With a display: the window. Without one: the headless demo (the bot plays).
run: release
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then ./build/release/ragbrawl $(ARGS); \
	else ./build/release/ragbrawl --headless --bot $(ARGS); fi

bench: release
	@./build/release/bench/bench_frame

clean:
	rm -rf build
