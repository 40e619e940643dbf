/*
 * Zeroes memory with explicit_bzero; a null pointer or zero size does nothing.
 */
#include "io/secure_buffer.h"

#include <cstring>

namespace larkvault {

void WipeBytes(void* data, std::size_t size) noexcept {
    if (data != nullptr && size > 0) {
        ::explicit_bzero(data, size);
    }
}

}  // namespace larkvault
