# The program as Debian hardens its packages: stack protector, fortified C library calls,
# relocations read-only after start-up (relro) and resolved at start-up (now). The flags suit a
# dynamic and a static-pie link alike. Sanitizer builds go without: they are never shipped, and
# fortified calls hide accesses from the sanitizers' own checks.
if(NOT WIN32 AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_compile_options(-fstack-protector-strong)
  # The C library fortifies its calls only when the compiler optimises.
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
