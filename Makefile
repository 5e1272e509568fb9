# Builds the engine with nothing but make and a C++17 compiler, as OpenBench
# workers and packagers build engines:
#
#   make -j [EXE=kestrun] [CXX=g++|clang++]    the engine, at ./$(EXE)
#   make clean                                 removes the objects and every binary built
#
# The engine is optimised as the CMake release build (scripts/build.sh
# release): -O3, NDEBUG, link-time optimisation where the compiler can link
# with it, and the same thread-local model, so that the speed `./$(EXE)
# bench` reports is the speed it plays at. The tests, kestrun-tool and the
# bitbase library come from the CMake build (./test.sh); the engine plays
# without the library, and it has no C sources, so CC is not used.
#
# The source folders are those of source-folders.txt, the list CMakeLists.txt
# reads; scripts/check-makefile.py (the test Scripts.MakefileMatchesCMake)
# checks that both builds compile the same files with the same flags.

EXE ?= kestrun

TOP := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
# (the comment lines of the list begin with a sign, which no folder does)
SOURCE_FOLDERS := $(shell sed -e '/^[[:punct:]]/d' $(TOP)/source-folders.txt)
MAIN := $(TOP)/frontend/main.cpp
SOURCES := $(filter-out $(MAIN),$(foreach folder,$(SOURCE_FOLDERS),$(sort $(wildcard $(TOP)/$(folder)/*.cpp))))

# Objects of each compiler apart, so that builds with g++ and clang++ in turn
# never link each other's.
OBJECT_DIR := $(TOP)/build/make/$(subst /,_,$(CXX))
BUILT := $(TOP)/build/make/binaries
OBJECTS := $(patsubst $(TOP)/%.cpp,$(OBJECT_DIR)/%.o,$(SOURCES))
MAIN_OBJECT := $(patsubst $(TOP)/%.cpp,$(OBJECT_DIR)/%.o,$(MAIN))

# $(call accepted,FLAGS): FLAGS when the compiler compiles and links a small
# program with them, else nothing (as CMake's compiler checks decide).
accepted = $(shell printf 'int main() { return 0; }\n' | $(CXX) -Werror $(1) -x c++ - -o /dev/null >/dev/null 2>&1 && echo '$(1)')

IS_CLANG := $(findstring clang,$(shell $(CXX) --version 2>/dev/null))
ifneq ($(IS_CLANG),)
LTO := $(call accepted,-flto=thin)
else
LTO := $(or $(call accepted,-flto=auto -fno-fat-lto-objects),$(call accepted,-flto -fno-fat-lto-objects))
endif

# Every search thread keeps its position and tables in thread_local globals,
# all constant-initialised, and the code only ever ends up in this one
# executable: they are addressed at a fixed offset from the thread pointer,
# without a guard against a run-time initialiser that never exists.
TLS := -ftls-model=local-exec $(call accepted,-fno-extern-tls-init)

ENGINE_CXXFLAGS := -std=c++17 -O3 -DNDEBUG $(LTO) -Wall -Wextra -Wshadow $(TLS) -I$(TOP)
LIBRARIES := -ldl -pthread

.PHONY: all clean
all: $(EXE)

# The core objects are position-independent and the entry is built for a
# position-independent executable, as CMake builds them.
$(EXE): $(MAIN_OBJECT) $(OBJECTS)
	$(CXX) -O3 -DNDEBUG $(LTO) $(LDFLAGS) $^ -o $@ $(LIBRARIES)
	@echo '$(abspath $@)' >> $(BUILT)

$(MAIN_OBJECT): $(MAIN)
	@mkdir -p $(dir $@)
	$(CXX) $(ENGINE_CXXFLAGS) -fPIE $(CXXFLAGS) -MMD -MP -c $< -o $@

$(OBJECT_DIR)/%.o: $(TOP)/%.cpp
	@mkdir -p $(dir $@)
	$(CXX) $(ENGINE_CXXFLAGS) -fPIC $(CXXFLAGS) -MMD -MP -c $< -o $@

# every binary built here, whatever EXE named it then
clean:
	rm -f $(EXE) $(shell cat $(BUILT) 2>/dev/null)
	rm -rf $(TOP)/build/make
	@rmdir $(TOP)/build 2>/dev/null || true

-include $(OBJECTS:.o=.d) $(MAIN_OBJECT:.o=.d)
