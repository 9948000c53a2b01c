#include "platform/scripting-runtime/Crypto.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

#include <mbedtls/aes.h>
#include <mbedtls/base64.h>

#include "platform/scripting-runtime/ScriptBuilder.h"

namespace sys
{
BRUME_SCRIPT_CLASS_IMPL(CryptographicException, "mscorlib.dll", "System.Security.Cryptography",
                        [](ClassBuilder<CryptographicException>&) {})

[[noreturn]] void RaiseCryptographic(const char* message)
{
    CryptographicException* raised = new CryptographicException();
    Adopt(raised);
    raised->m_Message = String::NewUTF8(message);
    Raise(raised);
}

void RandomBytes(uint8_t* out, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        const ssize_t got = getrandom(out + done, count - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            RaiseCryptographic("The random source failed.");
        done += static_cast<size_t>(got);
    }
}

void WipeBytes(void* memory, size_t count)
{
    volatile uint8_t* bytes = static_cast<volatile uint8_t*>(memory);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = 0;
}

struct Aes128Ecb::Schedules
{
    mbedtls_aes_context encrypt;
    mbedtls_aes_context decrypt;
};

Aes128Ecb::Aes128Ecb(const uint8_t key[kKeySize]) : m_Schedules(new Schedules())
{
    mbedtls_aes_init(&m_Schedules->encrypt);
    mbedtls_aes_init(&m_Schedules->decrypt);
    if (mbedtls_aes_setkey_enc(&m_Schedules->encrypt, key, 128) != 0 ||
        mbedtls_aes_setkey_dec(&m_Schedules->decrypt, key, 128) != 0)
        RaiseCryptographic("The key could not be set.");
}

Aes128Ecb::~Aes128Ecb()
{
    // mbedtls_aes_free zeroes the context.
    mbedtls_aes_free(&m_Schedules->encrypt);
    mbedtls_aes_free(&m_Schedules->decrypt);
}

void Aes128Ecb::EncryptBlocks(const uint8_t* in, size_t size, uint8_t* out) const
{
    for (size_t at = 0; at + kBlockSize <= size; at += kBlockSize)
        mbedtls_aes_crypt_ecb(&m_Schedules->encrypt, MBEDTLS_AES_ENCRYPT, in + at, out + at);
}

void Aes128Ecb::EncryptPkcs7(const uint8_t* plain, size_t size, uint8_t* out) const
{
    const size_t whole = size / kBlockSize * kBlockSize;
    EncryptBlocks(plain, whole, out);
    uint8_t last[kBlockSize];
    const size_t rest = size - whole;
    if (rest > 0)
        std::memcpy(last, plain + whole, rest);
    std::memset(last + rest, static_cast<int>(kBlockSize - rest), kBlockSize - rest);
    mbedtls_aes_crypt_ecb(&m_Schedules->encrypt, MBEDTLS_AES_ENCRYPT, last, out + whole);
    WipeBytes(last, sizeof(last));
}

bool Aes128Ecb::DecryptPkcs7(const uint8_t* cipher, size_t size, uint8_t* out, size_t* plainSize) const
{
    if (size == 0 || size % kBlockSize != 0)
        return false;
    for (size_t at = 0; at < size; at += kBlockSize)
        mbedtls_aes_crypt_ecb(&m_Schedules->decrypt, MBEDTLS_AES_DECRYPT, cipher + at, out + at);
    const uint8_t pad = out[size - 1];
    bool good = pad >= 1 && pad <= kBlockSize;
    for (size_t i = 0; good && i < pad; ++i)
        good = out[size - 1 - i] == pad;
    if (!good)
        return false;
    *plainSize = size - pad;
    return true;
}

bool Base64Decode(const char* text, size_t length, uint8_t* out, size_t* written)
{
    // Whole groups of four, as System.Convert reads them.
    if (length % 4 != 0)
        return false;
    size_t made = 0;
    const size_t room = (length / 4 + 1) * 3;
    if (mbedtls_base64_decode(out, room, &made, reinterpret_cast<const unsigned char*>(text), length) != 0)
        return false;
    *written = made;
    return true;
}
} // namespace sys
