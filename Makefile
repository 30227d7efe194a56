# Quick start: `make run` runs the program's main job, `make test` runs every test.
# Both install what is missing (Debian packages) and build first.

SHELL := /bin/bash
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake ninja-build g++ pkg-config gettext libgtest-dev libgmock-dev libbenchmark-dev libsdbus-c++-dev \
            nlohmann-json3-dev libicu-dev libsqlite3-dev libreadline-dev libphonenumber-dev qt6-base-dev \
            fonts-dejavu-core fonts-dejavu-extra
# The desktop window's test on a real X display and its private session bus with a stand-in
# notification service; the fuzz targets' compiler and libFuzzer; the stand-in modem service of
# the ModemManager line's tests (on such a private bus too); the SIP line's softphones; the
# AppStream metainfo's validator.
TEST_PACKAGES := xvfb dbus-daemon python3-dbusmock clang libclang-rt-dev python3-dbus python3-gi baresip-core appstream
BENCH_PACKAGES := ripgrep
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
DEVICE_ROOT ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/kestrelcallerbox/device
PROGRAM := build/default/app/kestrelcallerbox
DEMO_SCRIPT := app/demo.script

# make install PREFIX=/usr DESTDIR=/tmp/stage lays the programs (stripped: the debug
# information stays in the build's own binaries), manual pages, completion and docs, and the
# list of what it laid beside them, so that make uninstall (with the same PREFIX and DESTDIR)
# removes it all, also after make clean. install-built lays BUILD_DIR as it is, without building.
PREFIX ?= /usr/local
DESTDIR ?=
BUILD_DIR ?= build/default
MANIFEST_DIR := $(PREFIX)/share/kestrelcallerbox
INSTALLED_MANIFEST := $(MANIFEST_DIR)/install_manifest.txt

.PHONY: all deps test-deps bench-deps build build-asan test test-default test-asan test-fuzz fuzz run bench bench-search clean install install-built uninstall

all: build

# Installs the Debian packages of $(1) that are not installed yet. A package that was removed
# but left its configuration behind counts as missing.
define install_missing
	@missing=(); for p in $(1); do \
	  [ "$$(dpkg-query -W -f='$${Status}' $$p 2>/dev/null)" = "install ok installed" ] || missing+=($$p); \
	done; \
	if [ $${#missing[@]} -gt 0 ]; then \
	  if [ -n "$(SUDO)" ] && ! command -v sudo >/dev/null; then \
	    echo "Missing packages: $${missing[*]}; install them as root (sudo is not available)" >&2; exit 1; \
	  fi; \
	  echo "Installing $${missing[*]}"; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$${missing[@]}"; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

test-deps: deps
	$(call install_missing,$(TEST_PACKAGES))

bench-deps: deps
	$(call install_missing,$(BENCH_PACKAGES))

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

test-default: build test-deps
	ctest --preset default -j $(JOBS)

# GCC 12's LeakSanitizer crashes reading the dynamic TLS of a library loaded at run time (the
# phone-number module) once libsystemd is in the process too (the modem line's D-Bus library):
# it is not to follow __tls_get_addr.
test-asan: build-asan test-deps
	ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 ctest --preset asan -j $(JOBS)

# Each fuzz target a few seconds on its seed corpus (CI); make fuzz runs them longer.
FUZZ_CHECK_SECONDS := 5
FUZZ_SECONDS ?= 300
test-fuzz: test-deps
	cmake --preset fuzz -DKCB_FUZZ_SECONDS=$(FUZZ_CHECK_SECONDS) >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

fuzz: test-deps
	cmake --preset fuzz -DKCB_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

test: test-default test-asan test-fuzz

# run and bench build only what they run, so that they work while other parts are in progress.
# make run starts the program on the default device. On a desktop (DISPLAY or WAYLAND_DISPLAY
# set, and the build has the desktop window) it opens the phone in a window; elsewhere it runs
# the console view: a person at a terminal drives it (help lists what can be done), otherwise
# it plays the demo walk-through. The program's normal ends (1 after Exit or a close request,
# 0 for a second start) are success.
run: deps
	cmake --preset default >/dev/null
	cmake --build --preset default --target kestrelcallerbox -j $(JOBS)
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && grep -qs '^Qt6Widgets_DIR:PATH=/' build/default/CMakeCache.txt; then \
	  echo "kestrelcallerbox in a desktop window, on the device in $(DEVICE_ROOT)"; \
	  $(PROGRAM) --device "$(DEVICE_ROOT)" --view qt; status=$$?; \
	elif [ -t 0 ]; then \
	  echo "kestrelcallerbox on the device in $(DEVICE_ROOT); type help for what you can do"; \
	  $(PROGRAM) --device "$(DEVICE_ROOT)" --view console; status=$$?; \
	else \
	  $(PROGRAM) --device "$(DEVICE_ROOT)" --view console --script $(DEMO_SCRIPT) </dev/null; status=$$?; \
	fi; \
	[ $$status -eq 0 ] || [ $$status -eq 1 ]

bench: bench-deps
	cmake --preset default >/dev/null
	cmake --build --preset default --target kcb_bench -j $(JOBS)
	build/default/bench/kcb_bench

install: build
	$(MAKE) --no-print-directory install-built

install-built:
	DESTDIR="$(DESTDIR)" cmake --install "$(BUILD_DIR)" --prefix "$(PREFIX)" --strip
	@mkdir -p "$(DESTDIR)$(MANIFEST_DIR)"
	@{ cat "$(BUILD_DIR)/install_manifest.txt" && echo; echo "$(INSTALLED_MANIFEST)"; } | grep -v '^$$' >"$(DESTDIR)$(INSTALLED_MANIFEST)"
	@echo "-- Installing: $(DESTDIR)$(INSTALLED_MANIFEST)"

uninstall:
	@if [ ! -f "$(DESTDIR)$(INSTALLED_MANIFEST)" ]; then \
	  echo "Nothing to uninstall: no $(DESTDIR)$(INSTALLED_MANIFEST) (install and uninstall take the same PREFIX and DESTDIR)" >&2; exit 1; \
	fi
	@while IFS= read -r f || [ -n "$$f" ]; do \
	  if [ -e "$(DESTDIR)$$f" ] || [ -L "$(DESTDIR)$$f" ]; then rm -f -- "$(DESTDIR)$$f" && echo "Removed $(DESTDIR)$$f"; fi; \
	done < "$(DESTDIR)$(INSTALLED_MANIFEST)"
	@rmdir --ignore-fail-on-non-empty "$(DESTDIR)$(MANIFEST_DIR)" "$(DESTDIR)$(PREFIX)/share/doc/kestrelcallerbox" 2>/dev/null || true

# Processes side by side: kestreldir against ripgrep, the floor and the plain pass, and the
# starts against /bin/true (bench/search.sh).
bench-search: bench-deps
	cmake --preset default >/dev/null
	cmake --build --preset default --target kestreldir kcb_bench_data kcb_bench kestrelcallerbox -j $(JOBS)
	bench/search.sh build/default

clean:
	rm -rf build
