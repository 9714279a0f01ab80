# make        build build/quen and build/instquen, and install cnf/QUEN.CNF into build/quen
# make run    build if needed and start QUEN in this terminal
# make test   install what is missing, build with the sanitizers and run every test
# make bench  build the benchmarks (Release) and run them
# make fuzz   build the fuzz targets (clang, libFuzzer) and run each for FUZZ_SECONDS
# make install  the configured programs and the manual page under PREFIX (default /usr/local)

BUILD := build
TEST_BUILD := build/sanitize
BENCH_BUILD := build/bench
FUZZ_BUILD := build/fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all run test bench deps install clean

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

bench:
	@bash scripts/install-deps.sh bench
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUEN_BENCHMARKS=ON -DQUEN_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target list_benchmark copy_benchmark archive_benchmark quen
	@$(BENCH_BUILD)/list_benchmark
	@$(BENCH_BUILD)/copy_benchmark
	@$(BENCH_BUILD)/archive_benchmark
	@bash bench/terminal_walks.sh $(BENCH_BUILD)/quen

install: all
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1
	install -m 755 $(BUILD)/quen $(BUILD)/instquen $(DESTDIR)$(PREFIX)/bin/
	install -m 644 doc/quen.1 $(DESTDIR)$(PREFIX)/share/man/man1/quen.1

fuzz:
	@bash scripts/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQUEN_FUZZ=ON -DQUEN_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@# Each target starts from small archives of the real tools and keeps what it found
	@# interesting in build/fuzz/corpus/NAME for the next run.
	@bash tests/fuzz/make_seeds.sh $(FUZZ_BUILD)/corpus
	@for target in $(FUZZ_BUILD)/*_fuzz; do \
		corpus=$(FUZZ_BUILD)/corpus/$$(basename $$target); mkdir -p $$corpus; \
		$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$corpus || exit 1; \
	done

clean:
	rm -rf $(BUILD)
