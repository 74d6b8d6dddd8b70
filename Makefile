# The two set-up commands, and the other jobs around the programs.
#   make demo   build in release mode (quietly) and run the programs on a short stream
#   make test   build and run every test, quietly: the output is kept in
#               BUILD/test-build.log and BUILD/test.log, shown on failure
#   make sanitize  build every test with clang's address and undefined-behaviour
#                  sanitizers, no recovery, and run them
#   make fuzz   build the libFuzzer targets and run each for FUZZ_SECONDS
#               (or FUZZ_RUNS runs)
#   make bench  build in release mode and measure every program against the
#               floor, pinned to CPU BENCH_CPU, BENCH_REPS repetitions; the
#               tables go to standard output and, whole, to BENCH_DOC
#   make format-check  check that every C++ file is formatted by clang-format
#   make format        format every C++ file in place
#   make evaluate  build in release mode and compare every program and the
#                  published calibration methods over seeded streams and the
#                  real series of examples/; the report (markdown) goes to
#                  standard output, to BUILD/evaluate.md and, whole, to
#                  EVALUATE_DOC; EVALUATE_ARGS are handed to it (see
#                  evaluate --help); then adaptband on the corpus of real
#                  series in CORPUS (tools/corpus-eval: the tables to
#                  BUILD/evaluate-corpus.md and, whole, to CORPUS_DOC, a row
#                  a series in BUILD/corpus.csv; left out with a line when
#                  CORPUS is not there); then, unless MODELS=0, adaptband
#                  beside R's forecasting models (tools/model-eval,
#                  MODEL_LENGTH numbers a generated stream) into
#                  BUILD/models/, BUILD/evaluate-models.md and, whole,
#                  MODELS_DOC
#   make peer-eval  the Python package beside statsforecast's AutoETS and
#                   AutoARIMA and River's conformal wrapper (tools/peer-eval,
#                   in BUILD/peers-venv with tools/peer-eval-requirements.txt)
#                   on PEER_SAMPLE series of each group of the corpus in
#                   CORPUS (all with PEER_SAMPLE=all) and the long streams,
#                   PEER_JOBS processes; the report goes to BUILD/peers.md and,
#                   whole, to PEERS_DOC
# make bench, make evaluate and make peer-eval write their pages only from a clean commit
# (tools/doc-page check, first); DOC_PAGE_TRIAL=1 writes a trial page, marked
# not for commit.
# The test, sanitizer and fuzz builds treat warnings as errors (WERROR=OFF
# turns that off); the release build does not.
.POSIX:
MAKEFLAGS += --no-print-directory
.PHONY: all deps deps-clang deps-bench deps-models deps-python demo test build release sanitize fuzz bench evaluate \
        install package clean format format-check doc-page-check python-test peer-eval

BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= 2
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= -1
BENCH_CPU ?= 1
BENCH_REPS ?= 5
WERROR ?= ON
EVALUATE_ARGS ?=
MODELS ?= 1
MODEL_LENGTH ?= 4000
# The pages of doc/ that make bench and make evaluate write whole.
BENCH_DOC ?= doc/benchmark.md
EVALUATE_DOC ?= doc/evaluation.md
MODELS_DOC ?= doc/models.md
CORPUS_DOC ?= doc/evaluation-corpus.md
# The corpus of real series with the models' scores (doc/evaluate.md).
CORPUS ?= ../shared/corpus
PEERS_DOC ?= doc/peers.md
PEER_SAMPLE ?= 100
PEER_JOBS ?= 4

all: release

deps:
	@tools/install-deps

deps-clang:
	@tools/install-deps --all

deps-bench:
	@tools/install-deps --bench

deps-models:
	@tools/install-deps --models

deps-python:
	@tools/install-deps --python

release: deps
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DNUMBERSTREAM_TESTS=OFF >/dev/null
	cmake --build $(BUILD)/release -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD)/test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD)/test -j $(JOBS)

# The build's progress is kept in a log and shown only when the build fails.
demo: deps
	@echo "building the programs in release mode..."
	@tools/quietly $(BUILD)/release-build.log $(MAKE) release
	@tools/demo $(BUILD)/release

# Quiet as demo: the build's and the tests' output go to logs, shown whole
# when something fails; ctest's summary is shown either way.
test: deps
	@echo "building the programs and the tests (log: $(BUILD)/test-build.log)..."
	@tools/quietly $(BUILD)/test-build.log $(MAKE) build
	@echo "running the tests (log: $(BUILD)/test.log)..."
	@tools/quietly $(BUILD)/test.log ctest --test-dir $(BUILD)/test -j $(JOBS) --output-on-failure
	@sed -n '/tests passed/,$$p' $(BUILD)/test.log

# The Python package (python/), installed in a virtualenv as the README says,
# its tests run against the programs of make build. No test collected (pytest's
# status 5) is a failure.
python-test: deps-python build
	python3 -m venv $(BUILD)/venv
	$(BUILD)/venv/bin/pip install --quiet --upgrade pip
	$(BUILD)/venv/bin/pip install --quiet ".[test]"
	status=0; NUMBERSTREAM_BIN="$$(cd $(BUILD)/test/bin && pwd)" NUMBERSTREAM_REQUIRE_PROGRAMS=1 \
	  $(BUILD)/venv/bin/python -m pytest -q python/tests || status=$$?; \
	  if [ $$status -eq 5 ]; then echo "python-test: no test was collected" >&2; exit 1; fi; \
	  exit $$status

# A sanitizer finding ends the process with status 86, which no program uses.
SANITIZER_ENV = ASAN_OPTIONS=exitcode=86:detect_leaks=1:strict_string_checks=1 \
                UBSAN_OPTIONS=exitcode=86:print_stacktrace=1:halt_on_error=1

sanitize: deps-clang
	cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DNUMBERSTREAM_SANITIZE=ON \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD)/sanitize -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(BUILD)/sanitize -j $(JOBS) --output-on-failure

fuzz: deps-clang
	cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DNUMBERSTREAM_TESTS=OFF -DNUMBERSTREAM_FUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) \
	  >/dev/null
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	$(SANITIZER_ENV) fuzz/run $(BUILD)/fuzz $(FUZZ_SECONDS) $(FUZZ_RUNS)

# Before a long run whose page would be refused.
doc-page-check:
	@tools/doc-page check

bench: doc-page-check deps-bench
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DNUMBERSTREAM_TESTS=OFF \
	  -DNUMBERSTREAM_BENCH=ON >/dev/null
	cmake --build $(BUILD)/bench -j $(JOBS)
	taskset -c $(BENCH_CPU) $(BUILD)/bench/bin/bench $(BUILD)/bench/bin $(BUILD)/bench/bin/floor \
	  $(BUILD)/bench/streams $(BENCH_REPS) >$(BUILD)/bench.md
	cat $(BUILD)/bench.md
	tools/doc-page benchmark $(BUILD)/bench.md $(BENCH_DOC) \
	  "make bench BENCH_CPU=$(BENCH_CPU) BENCH_REPS=$(BENCH_REPS)"
	taskset -c $(BENCH_CPU) $(BUILD)/bench/bin/keyed_bench $(BUILD)/bench

evaluate: doc-page-check release
	$(BUILD)/release/bin/evaluate --output $(BUILD)/evaluate.md $(EVALUATE_ARGS)
	tools/doc-page evaluation $(BUILD)/evaluate.md $(EVALUATE_DOC) "make evaluate" $(EVALUATE_ARGS)
	@if [ -d "$(CORPUS)" ]; then \
	  tools/corpus-eval --corpus "$(CORPUS)" --bin $(BUILD)/release/bin --csv $(BUILD)/corpus.csv \
	    --output $(BUILD)/evaluate-corpus.md && \
	  tools/doc-page evaluation-corpus $(BUILD)/evaluate-corpus.md $(CORPUS_DOC) "make evaluate"; \
	else \
	  echo "make evaluate: no corpus in $(CORPUS) (CORPUS=DIR names one): its tables are left out"; \
	fi
	@if [ "$(MODELS)" != 0 ]; then \
	  tools/install-deps --models && \
	  tools/model-eval $(BUILD)/release/bin $(BUILD)/models $(MODEL_LENGTH) \
	    > $(BUILD)/evaluate-models.md && cat $(BUILD)/evaluate-models.md && \
	  tools/doc-page models $(BUILD)/evaluate-models.md $(MODELS_DOC) \
	    "tools/model-eval $(BUILD)/release/bin $(BUILD)/models $(MODEL_LENGTH)"; \
	fi

# The peers are references for the evaluation only: installed in their own
# virtualenv, at the versions of the requirements file.
PEER_ARGS = --corpus $(CORPUS) --bin $(BUILD)/release/bin --jobs $(PEER_JOBS) \
  --out $(BUILD)/peers $$(if [ "$(PEER_SAMPLE)" != all ]; then echo --sample $(PEER_SAMPLE); fi)

peer-eval: doc-page-check deps-python release
	python3 -m venv $(BUILD)/peers-venv
	$(BUILD)/peers-venv/bin/pip install --quiet --upgrade pip
	$(BUILD)/peers-venv/bin/pip install --quiet -r tools/peer-eval-requirements.txt .
	$(BUILD)/peers-venv/bin/python tools/peer-eval $(PEER_ARGS) > $(BUILD)/peers.md
	cat $(BUILD)/peers.md
	tools/doc-page peers $(BUILD)/peers.md $(PEERS_DOC) "tools/peer-eval" $(PEER_ARGS)

install: release
	cmake --install $(BUILD)/release --prefix $(PREFIX)

package: release
	cmake --build $(BUILD)/release -j $(JOBS) --target package

format-check:
	@tools/check-format

format:
	@tools/check-format --fix

clean:
	rm -rf $(BUILD)
