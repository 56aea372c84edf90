# Compiler settings shared by every target.

option(VYR_WERROR "Turn every compiler warning into an error (continuous integration turns it on)" OFF)
option(VYR_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)

# ccache caches a compile that uses a precompiled header only when told that the header's macros and
# time stamps may be taken as they are.
find_program(VYR_CCACHE ccache)
if(VYR_CCACHE)
  # Paths are taken relative to the source tree, so that worktrees and fresh clones share one cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} ${VYR_CCACHE})
endif()

find_program(VYR_MOLD mold)
if(VYR_MOLD)
  # Start-up code, cold paths and the rest each kept in a block of their own, as GNU ld lays them
  # out: the static constructors of every source, some 250 of them, then share a few pages instead
  # of touching one page (and, with the kernel's read-around, its neighbours) in each stretch of a
  # library's code, about 3 MB of resident memory at the start of every program.
  add_link_options(-fuse-ld=mold -Wl,-z,keep-text-section-prefix)
endif()

# The same input gives the same bytes: no contraction into fused operations, no fast-math.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
if(VYR_WERROR)
  add_compile_options(-Werror)
endif()

# A shared object must resolve every symbol at link time.
add_link_options(-Wl,--no-undefined)

# Nothing replaces a function of ours from outside its library, so calls inside a library bind to it
# directly: the compiler may inline them and the linker skips the indirection through the PLT.
add_compile_options(-fno-semantic-interposition)
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-Bsymbolic-functions")

# An inline member function is compiled into every program and library that calls it, so none needs
# another's copy. Kept out of the dynamic symbol tables, some 3,000 of them, those tables, which the
# loader reads in every process, shrink by a seventh: about 0.3 MB less resident in each run. Their
# static locals keep their visibility, so each still has one instance in the process.
add_compile_options(-fvisibility-inlines-hidden)

if(VYR_SANITIZE)
  # The dynamic-type check (vptr) needs the typeinfo of every polymorphic class that a source touches,
  # and many classes of the topology are declared ahead of the sources that define them. Until they
  # all have their bodies, that one check stays off; every other undefined-behaviour check is on.
  option(VYR_SANITIZE_VPTR "Check dynamic types under the undefined-behaviour sanitizer" OFF)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(NOT VYR_SANITIZE_VPTR)
    add_compile_options(-fno-sanitize=vptr)
  endif()
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VYR_SANITIZE=1)
endif()
