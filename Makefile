# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD := build
CMAKE_DIR := $(BUILD)/cmake
JOBS ?= $(shell nproc)
# The fuzz targets: a clang build of their own; each runs FUZZ_SECONDS (20 in `make test`).
FUZZ_DIR := $(BUILD)/fuzz
FUZZ_SECONDS ?= 60

.PHONY: setup ui build run test test-unit test-web test-desktop fuzz fuzz-build bench bench-links package web format format-check clean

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
	$(MAKE) format-check
	ctest --test-dir $(CMAKE_DIR) --output-on-failure -j $(JOBS)
	npm run check
	npm run test:unit
	npm run test:web
	npm run test:desktop
	$(MAKE) fuzz FUZZ_SECONDS=20

# The house's formatting: clang-format for C++, Prettier for TypeScript and Svelte, both at 120 columns.
CXX_SOURCES = git ls-files -z '*.cpp' '*.hpp'
TS_SOURCES = '**/*.{ts,svelte}'

format: setup
	$(CXX_SOURCES) | xargs -0 clang-format -i
	npx prettier --log-level warn --write $(TS_SOURCES)

format-check: setup
	$(CXX_SOURCES) | xargs -0 clang-format --dry-run -Werror
	npx prettier --log-level warn --check $(TS_SOURCES)

fuzz-build: setup
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_SECONDS=$(FUZZ_SECONDS) > /dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	ctest --test-dir $(FUZZ_DIR) -L fuzz --output-on-failure -j $(JOBS)

# Builds what the benchmarks drive (the app and its test flavour, the C++ benchmarks), then runs them all.
bench: build
	npm run bench

# Only the link benchmarks: the link index's build and size, and a rename carrying 500 links in a 50k folder.
bench-links: build
	npm run bench:links

# The Debian package, build/velumark_<version>_amd64.deb.
package: build
	cd $(CMAKE_DIR) && cpack > /dev/null
	@echo "The package: $$(ls $(CURDIR)/$(BUILD)/velumark_*_amd64.deb)"

# The interface alone (Node 20 runs no TypeScript, so the server script is bundled first), served on 127.0.0.1 for Chromium over the File System Access API.
web: ui
	npx rolldown tools/serve_web.ts --platform node --format esm --file $(BUILD)/tools/serve_web.mjs > /dev/null
	node $(BUILD)/tools/serve_web.mjs $(BUILD)/ui

clean:
	rm -rf $(BUILD)
