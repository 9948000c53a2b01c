#pragma once
// The channel cipher of the game-server protocol: AES-128 in ECB mode with
// PKCS7 padding over kind-13 bodies, and the byte XOR of kind-25 bodies.
//
// This protects nothing. The session key travels in clear inside the
// handshake (message 1), ECB leaks equal blocks, the frame checksum is a
// plain sum and kind 25 XORs with the visible sequence number: anyone who
// sees the connection reads and forges kind-13 bodies (message 3's ticket,
// account data). The game-server connection is neither confidential nor
// authenticated. The server speaks exactly this, so the wire stays as it is;
// what we can do is keep the key to itself: a fresh key from the kernel's
// random source per open, wiped when the cipher goes, never logged.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Containers/basic_string.h"
#include "game/net/NetStream.h"

namespace sys
{
class Aes128Ecb;
class String;
} // namespace sys

namespace game
{
class PayloadCipher
{
public:
    static constexpr size_t kKeySize = 16;

    // Both texts present and not empty: the key is the 16 ASCII bytes of
    // `keyText` (anything else raises). Otherwise a random key.
    explicit PayloadCipher(const char* keyText = nullptr, const char* ivText = nullptr);
    // A given key (the fuzz target's fixed key, known-answer tests).
    explicit PayloadCipher(const uint8_t key[kKeySize]);
    ~PayloadCipher();
    PayloadCipher(const PayloadCipher&) = delete;
    PayloadCipher& operator=(const PayloadCipher&) = delete;

    const uint8_t* get_Key() const { return m_Key; }

    // PKCS7-padded: 16 * (size / 16 + 1) bytes.
    NetBytes Encrypt(const uint8_t* bytes, size_t size) const;
    // CryptographicException for a length that is 0 or no multiple of 16
    // and for a bad padding.
    NetBytes Decrypt(const uint8_t* bytes, size_t size) const;
    // Decrypt without raising: false where Decrypt raises.
    bool TryDecrypt(const uint8_t* bytes, size_t size, NetBytes* out) const;
    // Every byte XOR the low 8 bits of `value`.
    static NetBytes XorBytes(const uint8_t* bytes, size_t size, int32_t value);
    static void XorInPlace(uint8_t* bytes, size_t size, int32_t value);

    // ASCII of the text (null counts as empty), enciphered, as hex digits.
    core::string EncryptToHex(const sys::String* text) const;
    // Base64 (RFC 4648) deciphered to ASCII text; raises for a null, empty
    // or malformed text and for what Decrypt refuses.
    sys::String* DecryptFromBase64(const sys::String* text) const;
    // Upper-case digits, no separator.
    static core::string BytesToHex(const uint8_t* bytes, size_t size);
    // length / 2 bytes (an odd last digit is ignored); FormatException for a
    // pair that is not hexadecimal.
    static NetBytes HexToBytes(const char* text);

private:
    uint8_t m_Key[kKeySize];
    std::unique_ptr<sys::Aes128Ecb> m_Aes;
};
} // namespace game
