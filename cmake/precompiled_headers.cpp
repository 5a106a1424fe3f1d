// The owner of the libraries' precompiled headers (see zorvik_library.cmake); it compiles nothing
// else.
