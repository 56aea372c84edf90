// nglib registers its classes for its archives when it is loaded and keeps their demangled names for
// the whole process. The names are made inside the C++ runtime, whose frames the fast unwinder cannot
// follow, so a sanitized program that loads nglib unwinds every allocation in full: the leak check
// then sees nglib's own library at the root of those names, and tools/lsan.supp names that library.
#if defined(VYR_SANITIZE)
extern "C" const char* __asan_default_options()
{
  return "fast_unwind_on_malloc=0";
}
#endif
