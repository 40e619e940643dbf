#pragma once

// The byte streams the writer and the reader work on; the one place that names
// where they are declared.
#include "cipher/byte_stream.h"
#include "cipher/cipher_errors.h"
