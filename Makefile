# make        build build/quen and build/instquen, and install cnf/QUEN.CNF into build/quen
# make run    build if needed and start QUEN in this terminal
# make test   install what is missing, build with the sanitizers and run every test
# make bench  build the benchmarks (Release) and run them
# make install  the configured programs and the manual page under PREFIX (default /usr/local)

BUILD := build
TEST_BUILD := build/sanitize
BENCH_BUILD := build/bench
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
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target list_benchmark copy_benchmark quen
	@$(BENCH_BUILD)/list_benchmark
	@$(BENCH_BUILD)/copy_benchmark
	@bash bench/terminal_walks.sh $(BENCH_BUILD)/quen

install: all
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1
	install -m 755 $(BUILD)/quen $(BUILD)/instquen $(DESTDIR)$(PREFIX)/bin/
	install -m 644 doc/quen.1 $(DESTDIR)$(PREFIX)/share/man/man1/quen.1

clean:
	rm -rf $(BUILD)
