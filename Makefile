# Quick start: `make demo` runs the sample hub, `make test` runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
RELEASE ?= build-release
SANITIZE ?= build-sanitize

.PHONY: all demo test test-sanitize bench clean

all:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

# Each of these first makes sure that what it uses is installed (as root it
# installs what is missing; otherwise it names it and stops).
demo:
	scripts/install-test-deps demo
	$(MAKE) --no-print-directory all
	bash examples/run-demo.sh $(RELEASE)

test:
	scripts/install-test-deps test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	scripts/install-test-deps test
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(RELEASE) $(SANITIZE)
