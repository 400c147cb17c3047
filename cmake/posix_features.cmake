# What the POSIX half of the platform layer uses beyond POSIX, looked for once at configure time.
# Each VEXOR_HAVE_* found becomes a compile definition of the platform library alone; without it
# the code takes the path every POSIX system has. VEXOR_PORTABLE_POSIX=ON looks for none of them,
# so that the path other systems take is built and tested on Linux as well.

include(CheckCXXSourceCompiles)
include(CheckCXXSymbolExists)
include(CheckStructHasMember)

option(VEXOR_PORTABLE_POSIX "Use only what every POSIX system has, none of Linux's own calls" OFF)

# Adds the compile definitions and the sources of the POSIX features found to `target`.
function(vexor_posix_features target)
  set(definitions)
  if(NOT VEXOR_PORTABLE_POSIX)
    # A child sharing the parent's memory until it runs its program, with a process descriptor.
    check_cxx_source_compiles([[
      #include <sched.h>
      #include <signal.h>
      int Child(void*) { return 0; }
      int main() {
        static char stack[1024];
        int pidfd = -1;
        return clone(Child, stack + sizeof stack, CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD,
                     nullptr, &pidfd);
      }]] VEXOR_HAVE_CLONE_PIDFD)
    check_cxx_symbol_exists(pipe2 unistd.h VEXOR_HAVE_PIPE2)
    check_cxx_symbol_exists(SYS_sched_getaffinity sys/syscall.h VEXOR_HAVE_SYS_SCHED_GETAFFINITY)
    check_cxx_symbol_exists(getauxval sys/auxv.h VEXOR_HAVE_GETAUXVAL)
    check_cxx_symbol_exists(AT_EUID sys/auxv.h VEXOR_HAVE_AT_EUID)
    check_cxx_symbol_exists(MADV_HUGEPAGE sys/mman.h VEXOR_HAVE_MADV_HUGEPAGE)
    check_cxx_symbol_exists(O_PATH fcntl.h VEXOR_HAVE_O_PATH)
    check_cxx_symbol_exists(SI_TKILL signal.h VEXOR_HAVE_SI_TKILL)
    # A limit of one argument's length at exec (Linux: 32 pages), besides ARG_MAX's total.
    check_cxx_symbol_exists(MAX_ARG_STRLEN linux/binfmts.h VEXOR_HAVE_MAX_ARG_STRLEN)
    foreach(feature CLONE_PIDFD PIPE2 SYS_SCHED_GETAFFINITY MADV_HUGEPAGE O_PATH SI_TKILL
                    MAX_ARG_STRLEN)
      if(VEXOR_HAVE_${feature})
        list(APPEND definitions VEXOR_HAVE_${feature})
      endif()
    endforeach()
    if(VEXOR_HAVE_GETAUXVAL AND VEXOR_HAVE_AT_EUID)
      list(APPEND definitions VEXOR_HAVE_GETAUXVAL_EUID)
    endif()
    # Opening /proc/self/fd/N opens the file N names afresh (elsewhere, where it exists, it
    # duplicates the descriptor): a property of Linux's /proc that no header shows.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
      list(APPEND definitions VEXOR_HAVE_PROC_FD_REOPEN)
    endif()
  endif()

  # The modification time in nanoseconds: st_mtim in POSIX, st_mtimespec on macOS.
  check_struct_has_member("struct stat" st_mtim sys/stat.h VEXOR_HAVE_ST_MTIM LANGUAGE CXX)
  if(NOT VEXOR_HAVE_ST_MTIM)
    check_struct_has_member("struct stat" st_mtimespec sys/stat.h VEXOR_HAVE_ST_MTIMESPEC
                            LANGUAGE CXX)
  endif()
  if(VEXOR_HAVE_ST_MTIM)
    list(APPEND definitions VEXOR_STAT_MTIME=st_mtim)
  elseif(VEXOR_HAVE_ST_MTIMESPEC)
    list(APPEND definitions VEXOR_STAT_MTIME=st_mtimespec)
  else()
    message(FATAL_ERROR "struct stat has neither st_mtim nor st_mtimespec: no file time in "
                        "nanoseconds on this system")
  endif()

  if("VEXOR_HAVE_CLONE_PIDFD" IN_LIST definitions)
    target_sources(${target} PRIVATE platform/posix/start_child_clone.cpp)
  else()
    target_sources(${target} PRIVATE platform/posix/start_child_spawn.cpp)
  endif()
  target_compile_definitions(${target} PRIVATE ${definitions})
  message(STATUS "POSIX features used: ${definitions}")
endfunction()
