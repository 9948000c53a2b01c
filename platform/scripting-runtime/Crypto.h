#pragma once
// The class library's cryptography as the game uses it: AES-128 in ECB mode
// with PKCS7 padding (the block cipher is mbedTLS), keys from the kernel's
// random source, and Base64 decoding. Failures raise
// System.Security.Cryptography.CryptographicException (FormatException for
// bad Base64).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace sys
{
class CryptographicException : public SystemException
{
    BRUME_SCRIPT_CLASS(CryptographicException, SystemException)
};

[[noreturn]] void RaiseCryptographic(const char* message);

// Fills `out` from getrandom(2); raises CryptographicException when the
// kernel gives fewer bytes.
void RandomBytes(uint8_t* out, size_t count);

// Overwrites memory in a way the compiler keeps (keys on release).
void WipeBytes(void* memory, size_t count);

class Aes128Ecb
{
public:
    static constexpr size_t kKeySize = 16;
    static constexpr size_t kBlockSize = 16;

    explicit Aes128Ecb(const uint8_t key[kKeySize]);
    ~Aes128Ecb(); // wipes both key schedules
    Aes128Ecb(const Aes128Ecb&) = delete;
    Aes128Ecb& operator=(const Aes128Ecb&) = delete;

    // PKCS7 always pads: 1 to 16 bytes.
    static size_t PaddedSize(size_t plainSize) { return (plainSize / kBlockSize + 1) * kBlockSize; }
    // Writes PaddedSize(size) bytes to `out`.
    void EncryptPkcs7(const uint8_t* plain, size_t size, uint8_t* out) const;
    // `out` holds `size` bytes; false (nothing usable in `out`) for a length
    // that is 0 or no multiple of 16 and for a bad padding.
    bool DecryptPkcs7(const uint8_t* cipher, size_t size, uint8_t* out, size_t* plainSize) const;
    // Raw blocks, no padding: `size` is a multiple of 16.
    void EncryptBlocks(const uint8_t* in, size_t size, uint8_t* out) const;

private:
    struct Schedules;
    std::unique_ptr<Schedules> m_Schedules;
};

// RFC 4648 Base64 to bytes; false for a malformed text. `out` holds at least
// (length / 4 + 1) * 3 bytes.
bool Base64Decode(const char* text, size_t length, uint8_t* out, size_t* written);
} // namespace sys
