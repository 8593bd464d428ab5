# Quick start: `make demo` runs the sample hub, `make test` runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
RELEASE ?= build-release
SANITIZE ?= build-sanitize
DEB ?= build-deb
FUZZ ?= build-fuzz
WINDOWS ?= build-windows
WINDOWS_TEST ?= build-windows-test
# How long make fuzz explores with each target.
FUZZ_SECONDS ?= 60
# What make bench passes to the whole-run benchmark.
BENCH_ARGS ?=
FUZZ_TARGETS := text_forms report_file control_file whole_run addinfo consolidation_oracle
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all demo test test-sanitize fuzz-build fuzz fuzz-corpus bench install uninstall deb windows test-windows \
  windows-dist clean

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

# The Release build, then whole runs against sort on the default hubs (a few
# minutes); BENCH_ARGS go to bench/whole_run (--runs N, --hubs 10m, hostile).
bench:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)
	$(RELEASE)/whole_run $(BENCH_ARGS)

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

# The Windows programs, cross-built with mingw-w64 and linked statically:
# $(WINDOWS)/quorvane.exe and $(WINDOWS)/qvcmd.exe need no DLL beside them.
windows:
	scripts/install-test-deps windows
	cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DQUORVANE_TESTS=OFF
	cmake --build $(WINDOWS) -j $(JOBS)

# $(WINDOWS)/quorvane-<release>-windows-x86_64.zip: the two programs,
# NIGHTLY.BAT, the sample hub as HUB\, a short README, the guide for
# Windows, the manual pages, the changelog and the licence as text; then
# the zip is checked and its NIGHTLY.BAT run under Wine.
windows-dist: windows
	zip=$$(scripts/make-windows-dist $(WINDOWS) | tail -n 1) && scripts/check-windows-kit "$$zip"

# The unit tests and the whole-run tests that need no Linux-only peer, as
# quorvane_tests.exe under Wine (cmake/windows_tests.cmake lists what is
# left out and why), then a whole run of the sample hub under Wine held
# against the Linux build's outputs.
test-windows:
	scripts/install-test-deps windows
	cmake -S . -B $(WINDOWS_TEST) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(WINDOWS_TEST) -j $(JOBS)
	scripts/run-wine-tests $(WINDOWS_TEST) $(JOBS)
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)
	scripts/compare-windows-run $(RELEASE)/quorvane $(WINDOWS_TEST)/quorvane.exe

clean:
	rm -rf $(BUILD) $(RELEASE) $(SANITIZE) $(DEB) $(FUZZ) $(WINDOWS) $(WINDOWS_TEST)
