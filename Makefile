# Entry points: `make play` (the game against a local server), `make test` (set-up, test
# build, all tests), `make fuzz`, `make bench`, `make format`.
JOBS ?= $(shell nproc)
TEST_DIR ?= build/test
RELEASE_DIR ?= build/release
FUZZ_DIR ?= build/fuzz
FUZZ_SECONDS ?= 30

.PHONY: deps play test test-build format format-check fuzz bench release world-check

deps:
	@./setup/install_packages.sh

# Benchmarks build in the Release tree only: the world check compiles them there, so none rots.
$(TEST_DIR)/build.ninja:
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZERAV_SANITIZE=ON -DZERAV_WERROR=ON \
	  -DZERAV_BENCH=OFF

test-build: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)

# The leak checker's stop-the-world pass can crash at exit while a GL driver thread that uses
# dynamic TLS is going away; with the TLS interception off it no longer races those threads.
# The skipped tests are listed after the run, failed or not; in CI a skipped pixel test fails.
test: test-build format-check
	@status=0; cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 || status=1; \
	  cd $(CURDIR) && ./setup/skipped_tests.sh $(TEST_DIR) || status=1; exit $$status
	@if [ -n "$$CI" ]; then $(MAKE) --no-print-directory world-check; fi
	@if [ -n "$$CI" ]; then $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=30; fi

format:
	git ls-files '*.cpp' '*.hpp' '*.h' | xargs -r clang-format -i

format-check:
	@./setup/check_format.sh

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERAV_TESTS=OFF

release: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Builds only the client and the server; ARGS go to the client.
play: deps $(RELEASE_DIR)/build.ninja
	@JOBS=$(JOBS) ./setup/play.sh $(RELEASE_DIR) $(ARGS)

# The world digests of the test build (Debug, sanitizers) and of a Release build must agree; the
# Release tree also compiles every benchmark.
world-check: test-build $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target zerav-sim zerav_benches
	@./setup/compare_world.sh $(TEST_DIR) $(RELEASE_DIR)

bench: release
	@for b in $(RELEASE_DIR)/bench/*_bench; do echo "== $$b"; $$b; done

$(FUZZ_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZERAV_FUZZ=ON -DZERAV_TESTS=ON -DZERAV_BENCH=OFF

fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target zerav_fuzzers
	@./setup/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)
