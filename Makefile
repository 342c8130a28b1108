# Thin wrapper over the CMake presets. `make run` plays, `make test` tests; both install deps first.
.PHONY: all deps build release test test-arm64 run bench fuzz soak clean

# WERROR=ON: compiler warnings are errors (CI).
WERROR ?= OFF
CONFIGURE = cmake -DRAGBRAWL_WERROR=$(WERROR) --preset

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@$(CONFIGURE) dev >/dev/null
	@cmake --build --preset dev

release: deps
	@$(CONFIGURE) release >/dev/null
	@cmake --build --preset release

test: build
	@ctest --preset dev

# The arm64 cross-build under qemu-aarch64: every unit test, then the demo twice at once; it
# must win every level (as many as `ragbrawl --levels` finds) and both runs must end the same.
QEMU_ARM64 = qemu-aarch64 -L /
test-arm64:
	@bash scripts/deps.sh arm64
	@$(CONFIGURE) arm64 >/dev/null
	@cmake --build --preset arm64
	@ctest --preset arm64
	@echo "arm64 demo under qemu-aarch64:"
	@cd build/arm64 && { $(QEMU_ARM64) ./ragbrawl --headless --bot >demo-a.txt 2>&1 & \
	  $(QEMU_ARM64) ./ragbrawl --headless --bot >demo-b.txt 2>&1; wait; }
	@cat build/arm64/demo-a.txt
	@cmp -s build/arm64/demo-a.txt build/arm64/demo-b.txt || \
	  { echo "arm64 demo: two runs of one seed differ"; diff build/arm64/demo-a.txt build/arm64/demo-b.txt; exit 1; }
	@n=$$(cd build/arm64 && $(QEMU_ARM64) ./ragbrawl --levels) && \
	  grep -q "^summary: $$n/$$n won" build/arm64/demo-a.txt || { echo "arm64 demo: not every level won"; exit 1; }

# With a display: the window. Without one: the headless demo (the bot plays). Only the game
# and its data are built (the data folder is linked in at configure time); `make test` and
# `make bench` build the rest.
run: deps
	@$(CONFIGURE) release >/dev/null
	@cmake --build --preset release --target ragbrawl
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then ./build/release/ragbrawl $(ARGS); \
	else ./build/release/ragbrawl --headless --bot $(ARGS); fi

# The engine frame and the renderer (each of its sizes in a process of its own); the other
# benchmarks are run by hand (bench/README.md).
bench: release
	@./build/release/bench/bench_frame
	@./build/release/bench/render/bench_render

# libFuzzer on every reader of outside input, FUZZ_SECONDS (60) each; prints runs and crashes.
fuzz:
	@bash scripts/deps.sh fuzz
	@$(CONFIGURE) fuzz >/dev/null
	@cmake --build --preset fuzz --target fuzzers
	@bash scripts/fuzz.sh

# The bot plays every level SOAK_RUNS times (20) against a hostile host, sanitizers on.
SOAK_RUNS ?= 20
SOAK_SEED ?= 1
soak: build
	@./build/dev/tests/soak/soak --runs $(SOAK_RUNS) --seed $(SOAK_SEED)

clean:
	rm -rf build
