# make        build build/quen and build/instquen, and install cnf/QUEN.CNF into build/quen
# make run    build if needed and start QUEN in this terminal
# make test   install what is missing, build with the sanitizers and run every test
# make bench  build the benchmarks (Release) and run them
# make fuzz   build the fuzz targets (clang, libFuzzer) and run each for FUZZ_SECONDS (default 60)
# make install  the configured programs (stripped), the archiver adapters (libexec/quen), the
#               manual page, README.md and the sample QUEN.CNF (share/doc/quen) under PREFIX
#               (default /usr/local)

BUILD := build
TEST_BUILD := build/sanitize
BENCH_BUILD := build/bench
FUZZ_BUILD := build/fuzz
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS := 5
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all run test fuzz fuzz-run bench deps install install-built clean

all:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUEN_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@# Installed as a user would: the configuration and the program in one directory.
	@cp cnf/QUEN.CNF $(BUILD)/QUEN.CNF
	@cd $(BUILD) && ./instquen

run: all
	@$(BUILD)/quen

deps:
	@bash scripts/install-deps.sh

test: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUEN_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-run FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

bench:
	@bash scripts/install-deps.sh bench
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUEN_BENCHMARKS=ON -DQUEN_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target list_benchmark copy_benchmark archive_benchmark headless_listing_benchmark floppy_copy_benchmark headless_archive_benchmark big_archive_benchmark host_format_benchmark image_copy_benchmark first_screen_benchmark quen
	@$(BENCH_BUILD)/list_benchmark
	@$(BENCH_BUILD)/copy_benchmark
	@$(BENCH_BUILD)/archive_benchmark
	@$(BENCH_BUILD)/headless_listing_benchmark
	@$(BENCH_BUILD)/floppy_copy_benchmark
	@$(BENCH_BUILD)/headless_archive_benchmark
	@$(BENCH_BUILD)/big_archive_benchmark
	@$(BENCH_BUILD)/host_format_benchmark
	@$(BENCH_BUILD)/image_copy_benchmark
	@$(BENCH_BUILD)/first_screen_benchmark
	@bash bench/terminal_walks.sh $(BENCH_BUILD)/quen
	@KILLS=200 bash tests/scenarios/image_kills.sh $(BENCH_BUILD)/quen
	@# The random operations on image drives against their model, longer than in make test.
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUEN_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS) --target unit_tests
	@QUEN_IMAGE_STEPS=1000 QUEN_IMAGE_SEEDS=1,2 $(TEST_BUILD)/unit_tests --gtest_filter='*ImageDifferential*'

install: all
	@$(MAKE) --no-print-directory install-built

# What make install puts in place once BUILD is built: the programs and the adapters' own
# programs stripped, the adapters, the manual page, this README and the sample QUEN.CNF. The
# install scenario runs it on the test build.
install-built:
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1 $(DESTDIR)$(PREFIX)/libexec/quen \
		$(DESTDIR)$(PREFIX)/share/doc/quen
	install -s -m 755 $(BUILD)/quen $(BUILD)/instquen $(DESTDIR)$(PREFIX)/bin/
	install -m 755 $(filter-out %.sh,$(wildcard adapters/*)) $(DESTDIR)$(PREFIX)/libexec/quen/
	install -s -m 755 $(BUILD)/adapters/lzh $(BUILD)/adapters/sjis $(BUILD)/adapters/hostarc $(DESTDIR)$(PREFIX)/libexec/quen/
	install -m 644 $(wildcard adapters/*.sh) $(DESTDIR)$(PREFIX)/libexec/quen/
	install -m 644 doc/quen.1 $(DESTDIR)$(PREFIX)/share/man/man1/quen.1
	install -m 644 README.md cnf/QUEN.CNF $(DESTDIR)$(PREFIX)/share/doc/quen/

fuzz: deps fuzz-run

# The fuzz targets (with the assertions on): the kept inputs once, then FUZZ_SECONDS of
# fuzzing each, from the seeds of make_seeds.sh and what earlier runs found.
fuzz-run:
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DQUEN_TESTS=OFF -DQUEN_FUZZ=ON -DQUEN_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@bash tests/fuzz/make_seeds.sh $(FUZZ_BUILD)/corpus
	@cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
