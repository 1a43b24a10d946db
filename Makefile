# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD := build
CMAKE_DIR := $(BUILD)/cmake
JOBS ?= $(shell nproc)

.PHONY: setup ui build run test test-unit test-web test-desktop bench clean

setup:
	@bash tools/setup.sh

ui: setup
	npm run build

build: ui
	cmake -S . -B $(CMAKE_DIR) -DCMAKE_BUILD_TYPE=Release > /dev/null
	cmake --build $(CMAKE_DIR) -j $(JOBS)

run: build
	./$(BUILD)/velumark

test: build
	ctest --test-dir $(CMAKE_DIR) --output-on-failure -j $(JOBS)
	npm run check
	npm run test:unit
	npm run test:web
	npm run test:desktop

# Builds what the benchmarks drive (the app and its test flavour, the C++ benchmarks), then runs them all.
bench: build
	npm run bench

clean:
	rm -rf $(BUILD)
