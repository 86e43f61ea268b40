# Two commands for a fresh Debian 12 machine: `make run` and `make test`.
# Both install what is missing first (apt-get, through sudo when not root).

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
FUZZ_SECONDS ?= 60
FUZZ_HARNESSES := ini textint datetext profiletext cryptfile personallist
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

# What building and running need (`make run`). zlib1g-dev: libxlsxwriter's pkg-config file links
# -lz, but libxlsxwriter-dev does not pull it in. xvfb and xauth: `make run` without a display.
RUN_PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins \
                libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgl-dev \
                qt6-httpserver-dev qt6-websockets-dev \
                libxkbcommon-dev libsodium-dev libsqlite3-dev libxlsxwriter-dev zlib1g-dev libzint-dev \
                qt6-translations-l10n fonts-wqy-microhei xdg-utils xvfb xauth
# What the package build needs besides (`make package`): build-essential (dpkg-buildpackage
# checks for it), debhelper, lintian and appstreamcli,
# which checks the metainfo the package installs.
PACKAGE_PACKAGES := $(RUN_PACKAGES) build-essential dpkg-dev debhelper lintian appstream
# What the tests and the checks of the desktop files need besides (`make test`, `make asan-test`,
# `make fuzz`): a PostgreSQL server for the server store's tests, PDF and spreadsheet readers, a
# window manager and X tools for the screenshots, clang for the fuzz harnesses and clang-format,
# and the package's tools.
TEST_PACKAGES := $(PACKAGE_PACKAGES) postgresql openssl poppler-utils unzip imagemagick xdotool openbox \
                 desktop-file-utils clang clang-format libclang-rt-14-dev zbar-tools chromium
# What the benchmarks need besides: openbox for the start on an X server with a window manager
# (Xvfb and xauth come with the run's list), valgrind for the instruction counts.
BENCH_PACKAGES := $(RUN_PACKAGES) libbenchmark-dev openbox valgrind

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test deps test-deps package-deps bench-deps build package asan-test fuzz bench clean format

# Installs the packages of the list that are missing.
define install_missing
@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
if [ -n "$$missing" ]; then \
  echo "Installing:" $$missing; \
  $(SUDO) apt-get update -qq && \
  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
fi
endef

deps:
	$(call install_missing,$(RUN_PACKAGES))
test-deps:
	$(call install_missing,$(TEST_PACKAGES))
package-deps:
	$(call install_missing,$(PACKAGE_PACKAGES))
bench-deps:
	$(call install_missing,$(BENCH_PACKAGES))

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@cd $(BUILD)/run && if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then ./binview; \
	  else echo "No display: starting under xvfb-run"; xvfb-run -a -s "-screen 0 1280x1024x24" ./binview; fi

# A test server that could not be started says why after the summary (its tests are skipped).
PG_SKIPPED = cat $(1)/tests/pgcluster/unavailable 2>/dev/null | sed 's/^/PostgreSQL tests skipped: /' || true

test: test-deps build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS); rc=$$?; $(call PG_SKIPPED,$(BUILD)); exit $$rc

# The Debian source package (.dsc and .tar.xz) and the binary packages binview and
# binview-dbgsym, built from debian/ by dpkg-buildpackage with Debian's build flags, in
# $(PACKAGE_DIR); lintian (pedantic and informational tags included) must have nothing to say
# about any of them, nor appstreamcli about the metainfo.
# dpkg-buildpackage puts its results beside the source folder; they are moved from there at once.
# BUILDPACKAGE_OPTIONS=-nc builds on in the package's build folder of the last run.
PACKAGE_DIR ?= $(BUILD)/package
BUILDPACKAGE_OPTIONS ?=
package: package-deps
	dpkg-buildpackage -us -uc -j$(JOBS) $(BUILDPACKAGE_OPTIONS)
	@version=$$(dpkg-parsechangelog -S Version); arch=$$(dpkg-architecture -qDEB_HOST_ARCH); \
	  mkdir -p $(PACKAGE_DIR) && \
	  mv ../binview_$$version.dsc ../binview_$$version.tar.xz \
	     ../binview_$${version}_$$arch.deb ../binview-dbgsym_$${version}_$$arch.deb \
	     ../binview_$${version}_$$arch.buildinfo ../binview_$${version}_$$arch.changes $(PACKAGE_DIR)/ && \
	  echo "Packages in $(PACKAGE_DIR):" && ls $(PACKAGE_DIR) && \
	  lintian --pedantic --display-info --fail-on error,warning,info,pedantic $(PACKAGE_DIR)/binview_$${version}_$$arch.changes && \
	  appstreamcli validate --no-net --pedantic assets/linux/com.brenmark.binview.metainfo.xml

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: test-deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBINVIEW_SANITIZE=ON -DBINVIEW_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS); rc=$$?; $(call PG_SKIPPED,$(ASAN_BUILD)); exit $$rc

# Each fuzz harness for FUZZ_SECONDS under libFuzzer (clang, ASan, UBSan). The corpus it grows
# and any failing input stay in $(FUZZ_BUILD)/fuzz; a failing input goes to
# tests/fuzz/crashes/<harness>/ with its fix, where every test run replays it.
fuzz: test-deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBINVIEW_FUZZ=ON -DBINVIEW_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_harnesses
	@set -e; for h in $(FUZZ_HARNESSES); do \
	  mkdir -p $(FUZZ_BUILD)/fuzz/corpus/$$h $(FUZZ_BUILD)/fuzz/artifacts/$$h; \
	  echo "== $$h: $(FUZZ_SECONDS) s"; \
	  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    $(FUZZ_BUILD)/tests/fuzz/fuzz_$$h -max_total_time=$(FUZZ_SECONDS) -timeout=30 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/fuzz/artifacts/$$h/ $(FUZZ_BUILD)/fuzz/corpus/$$h tests/fuzz/corpus/$$h \
	    $$([ -d tests/fuzz/crashes/$$h ] && echo tests/fuzz/crashes/$$h); \
	done

# The benchmarks, built in Release in a build folder of their own; bench_binview prints the
# table of what a clerk waits for, cold starts offscreen and on Xvfb with openbox, at 100, 100 000
# and 1 000 000 orders (BENCH_QUICK=1: the first two; BENCH_CALLGRIND=1: instructions as well).
# A missed target is reported in the table; a benchmark that crashes fails the target.
bench: bench-deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBINVIEW_TESTS=OFF -DBINVIEW_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BENCH_BUILD)/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
