// memcmp for the page's build. The emulated PC compares its video memory
// with what it last showed at every wait (112 KB in the EGA modes, some
// ninety times a second), and the C library's memcmp goes byte by byte
// under WebAssembly: this one takes 16 bytes a step while they agree.
#include <wasm_simd128.h>

#include <cstddef>

extern "C" int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; n >= 16; n -= 16, p += 16, q += 16)
        if (!wasm_i8x16_all_true(wasm_i8x16_eq(wasm_v128_load(p), wasm_v128_load(q)))) break;
    for (; n > 0; --n, ++p, ++q)
        if (*p != *q) return *p - *q;
    return 0;
}
