// The one source of the libraries that link a layer on its own (see binview/CMakeLists.txt): the
// layer's objects come in whole; this file only gives the library something of its own.
namespace {
[[maybe_unused]] int linkedAlone = 0;
}
