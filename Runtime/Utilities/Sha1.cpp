#include "Runtime/Utilities/Sha1.h"

#include <mbedtls/sha1.h>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Utilities/StringUtility.h"

core::string Sha1ToHexString(const void* data, size_t length)
{
    unsigned char digest[20];
    mbedtls_sha1_context context;
    mbedtls_sha1_init(&context);
    mbedtls_sha1_starts_ret(&context);
    mbedtls_sha1_update_ret(&context, static_cast<const unsigned char*>(data), length);
    mbedtls_sha1_finish_ret(&context, digest);
    mbedtls_sha1_free(&context);
    char text[41];
    BytesToHex(digest, sizeof(digest), text);
    return core::string(text, 40);
}
