# Quick start: `make demo` runs the sample hub, `make test` runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
RELEASE ?= build-release
SANITIZE ?= build-sanitize
DEB ?= build-deb
FUZZ ?= build-fuzz
# How long make fuzz explores with each target.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := text_forms report_file control_file whole_run addinfo consolidation_oracle
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all demo test test-sanitize fuzz-build fuzz fuzz-corpus bench install uninstall deb clean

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

# The libFuzzer targets (clang), built with AddressSanitizer and
# UndefinedBehaviorSanitizer. make fuzz explores with each for FUZZ_SECONDS,
# starting from the committed corpus; what it finds new goes to
# $(FUZZ)/corpus/<target> (the committed corpus is not changed) and a failing
# input to $(FUZZ)/findings/<target>. make fuzz-corpus runs each target over
# the committed corpus once, nothing more: the regression check CI runs.
fuzz-build:
	scripts/install-test-deps test
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_FUZZ=ON \
	  -DQUORVANE_TESTS=OFF
	cmake --build $(FUZZ) -j $(JOBS)

fuzz: fuzz-build
	@set -e; for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$target $(FUZZ)/findings/$$target; \
	  echo "fuzz: $$target for $(FUZZ_SECONDS) seconds"; \
	  $(FUZZ)/fuzz/$${target}_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ)/findings/$$target/ $(FUZZ)/corpus/$$target fuzz/corpus/$$target; \
	done

fuzz-corpus: fuzz-build
	@set -e; for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/findings/$$target; \
	  echo "fuzz-corpus: $$target"; \
	  $(FUZZ)/fuzz/$${target}_fuzzer -runs=0 -artifact_prefix=$(FUZZ)/findings/$$target/ fuzz/corpus/$$target; \
	done

bench:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

# bin/quorvane, bin/qvcmd, the manual pages and share/doc/quorvane under
# PREFIX; DESTDIR stages the whole tree elsewhere. The list of what was
# installed is $(RELEASE)/install_manifest.txt, which uninstall reads.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" cmake -D MANIFEST=$(RELEASE)/install_manifest.txt -P cmake/uninstall.cmake

# $(DEB)/quorvane_<version>_<arch>.deb
deb:
	scripts/install-test-deps deb
	JOBS=$(JOBS) scripts/make-deb $(DEB)

clean:
	rm -rf $(BUILD) $(RELEASE) $(SANITIZE) $(DEB) $(FUZZ)
