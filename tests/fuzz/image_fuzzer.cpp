// libFuzzer target: arbitrary bytes through the image decoder, which must refuse
// what is not a PNG or JPEG within the size limits without crashing, hanging,
// leaking or asking for more memory than such a picture needs.
//
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DCLASSBRIDGE_FUZZ=ON -DCLASSBRIDGE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
//   ninja -C build/fuzz image_fuzzer
//   mkdir -p /tmp/image-inputs
//   build/fuzz/tests/fuzz/image_fuzzer -dict=tests/fuzz/image.dict -max_len=4096 -timeout=10 \
//         -rss_limit_mb=2048 -max_total_time=60 /tmp/image-inputs tests/fuzz/corpus/image
//
// A crash leaves its input in the working folder; once fixed, copy it into
// corpus/image so that the corpus run in the engine tests keeps checking it. The
// seeds are made by make_image_corpus.py.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/ImageFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!cbtest::decodeImageBytes(data, size).consistent) std::abort();
    return 0;
}
