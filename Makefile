# Builds through CMake.
#   make                  everything, as cmake does, into build/ (also where
#                         "./build.sh play" built the engine and book alone)
#   make EXE=NAME         the 64-bit engine alone, copied to ./NAME (what
#                         distributed test frameworks run: make EXE=... then
#                         ./NAME bench); CXX=... picks the compiler
# Extra CMake options go in CMAKE_FLAGS.

BUILD_DIR ?= build
EXE_BUILD_DIR ?= build-exe
CMAKE ?= cmake
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The compiler only when one was asked for (command line or environment);
# make's own default leaves CMake's choice alone.
ifneq ($(filter command line environment environment override,$(origin CXX)),)
COMPILER := -DCMAKE_CXX_COMPILER=$(CXX)
endif

ifdef EXE
.PHONY: engine
engine:
	$(CMAKE) -S . -B $(EXE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DORVEK_BUILD_32=OFF \
	    -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_BENCH=OFF $(COMPILER) $(CMAKE_FLAGS)
	$(CMAKE) --build $(EXE_BUILD_DIR) --target orvek64 -j $(JOBS)
	cp $(EXE_BUILD_DIR)/orvek64 ./$(EXE)
else
.PHONY: all
all:
	$(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DORVEK_PLAY_ONLY=OFF $(COMPILER) $(CMAKE_FLAGS)
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)
endif

.PHONY: clean
clean:
	rm -rf $(BUILD_DIR) $(EXE_BUILD_DIR)
