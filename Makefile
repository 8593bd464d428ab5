# Quick start: `make demo` runs the sample hub, `make test` runs every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
RELEASE ?= build-release
SANITIZE ?= build-sanitize
DEB ?= build-deb
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all demo test test-sanitize bench install uninstall deb clean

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
	rm -rf $(BUILD) $(RELEASE) $(SANITIZE) $(DEB)
