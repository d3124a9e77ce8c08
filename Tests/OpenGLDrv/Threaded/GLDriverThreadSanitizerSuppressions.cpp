// Mesa's drivers are not built with ThreadSanitizer and lock with raw futexes it cannot see, so the
// sanitizer reports races inside them (between the driver's own rasterizer threads and the thread
// that owns the context) that are not races. Reports whose stacks lie in the driver are left out;
// everything in our code is still checked.

extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:swrast_dri.so\n"
           "race:swrast_dri.so\n"
           "called_from_lib:libgallium\n"
           "race:libgallium\n";
}
