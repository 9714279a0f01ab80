# make        build build/quen and build/instquen
# make run    build if needed and start QUEN in this terminal
# make test   install what is missing, build with the sanitizers and run every test

BUILD := build
TEST_BUILD := build/sanitize
JOBS ?= $(shell nproc)

.PHONY: all run test deps clean

all:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUEN_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: all
	@$(BUILD)/quen

deps:
	@bash scripts/install-deps.sh

test: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUEN_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
