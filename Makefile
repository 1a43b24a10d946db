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

bench: setup
	npm run bench:search

clean:
	rm -rf $(BUILD)
