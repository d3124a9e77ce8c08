// AddressSanitizer's defaults for the programs of a sanitizer tree: the test suites, the fuzz
// replays and the host program the host tests run.
//
// The leak check at exit visits the dynamic TLS blocks (those of libraries opened at run time) that
// its watch of __tls_get_addr recorded for each thread. The GCC 12 runtime guesses some blocks'
// bounds from the layout of an older C library, a guess that holds or not by where the block
// happens to lie; a wrong one ("DTLS 33 at 0x726c-0x180000836e") makes the check read outside
// the block and crash ("Tracer caught signal 11"), so a suite whose tests all passed fails, or
// not, by the luck of its memory layout. Without the watch those blocks are heap blocks like any
// other, reached through each thread's vector of them, so the check still follows what they hold.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
