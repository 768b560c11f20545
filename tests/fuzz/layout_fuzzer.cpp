// libFuzzer target: layout text from arbitrary bytes through the loader, which must
// reject what it cannot use without crashing, hanging or leaking.
//
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DCLASSBRIDGE_FUZZ=ON -DCLASSBRIDGE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
//   ninja -C build/fuzz layout_fuzzer
//   mkdir -p /tmp/layout-inputs
//   build/fuzz/tests/fuzz/layout_fuzzer -dict=tests/fuzz/layout.dict -max_len=16384 -max_total_time=60 \
//         /tmp/layout-inputs tests/fuzz/corpus/layout
//
// A crash leaves its input in the working folder; once fixed, copy it into
// corpus/layout so that the corpus run in the engine tests keeps checking it.
#include <cstddef>
#include <cstdint>

#include "fuzz/LayoutFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cbtest::loadLayoutBytes(data, size);
    return 0;
}
