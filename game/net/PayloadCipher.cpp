#include "game/net/PayloadCipher.h"

#include <cstring>
#include <string>

#include "platform/scripting-runtime/Crypto.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/TextCodecs.h"

namespace game
{
PayloadCipher::PayloadCipher(const char* keyText, const char* ivText)
{
    if (keyText != nullptr && keyText[0] != '\0' && ivText != nullptr && ivText[0] != '\0')
    {
        if (std::strlen(keyText) != kKeySize)
            sys::RaiseCryptographic("The key must be 16 bytes.");
        std::memcpy(m_Key, keyText, kKeySize);
    }
    else
        sys::RandomBytes(m_Key, kKeySize);
    m_Aes.reset(new sys::Aes128Ecb(m_Key));
}

PayloadCipher::PayloadCipher(const uint8_t key[kKeySize])
{
    std::memcpy(m_Key, key, kKeySize);
    m_Aes.reset(new sys::Aes128Ecb(m_Key));
}

PayloadCipher::~PayloadCipher()
{
    sys::WipeBytes(m_Key, kKeySize);
}

NetBytes PayloadCipher::Encrypt(const uint8_t* bytes, size_t size) const
{
    NetBytes out;
    out.resize_uninitialized(sys::Aes128Ecb::PaddedSize(size));
    m_Aes->EncryptPkcs7(bytes, size, out.data());
    return out;
}

bool PayloadCipher::TryDecrypt(const uint8_t* bytes, size_t size, NetBytes* out) const
{
    out->resize_uninitialized(size);
    size_t plain = 0;
    if (!m_Aes->DecryptPkcs7(bytes, size, out->data(), &plain))
    {
        out->resize_uninitialized(0);
        return false;
    }
    out->resize_uninitialized(plain);
    return true;
}

NetBytes PayloadCipher::Decrypt(const uint8_t* bytes, size_t size) const
{
    NetBytes out;
    if (!TryDecrypt(bytes, size, &out))
        sys::RaiseCryptographic("The payload could not be deciphered.");
    return out;
}

void PayloadCipher::XorInPlace(uint8_t* bytes, size_t size, int32_t value)
{
    const uint8_t with = static_cast<uint8_t>(value & 0xFF);
    for (size_t i = 0; i < size; ++i)
        bytes[i] ^= with;
}

NetBytes PayloadCipher::XorBytes(const uint8_t* bytes, size_t size, int32_t value)
{
    NetBytes out;
    out.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(out.data(), bytes, size);
    XorInPlace(out.data(), size, value);
    return out;
}

core::string PayloadCipher::BytesToHex(const uint8_t* bytes, size_t size)
{
    static const char kDigits[] = "0123456789ABCDEF";
    core::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

NetBytes PayloadCipher::HexToBytes(const char* text)
{
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    NetBytes out;
    out.resize_uninitialized(length / 2);
    for (size_t i = 0; i < length / 2; ++i)
    {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            sys::RaiseNew("System", "FormatException", "The text holds a pair that is not hexadecimal.");
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return out;
}

core::string PayloadCipher::EncryptToHex(const sys::String* text) const
{
    const int32_t count = text != nullptr ? text->Length() : 0;
    NetBytes ascii;
    ascii.resize_uninitialized(static_cast<size_t>(count));
    if (count > 0)
        sys::EncodeAscii(text->Chars(), count, ascii.data());
    const NetBytes sealed = Encrypt(ascii.data(), ascii.size());
    return BytesToHex(sealed.data(), sealed.size());
}

sys::String* PayloadCipher::DecryptFromBase64(const sys::String* text) const
{
    if (text == nullptr || text->Length() == 0)
        sys::RaiseCryptographic("There is no text to decipher.");
    const std::string narrow(text->Chars(), text->Chars() + text->Length());
    NetBytes raw;
    raw.resize_uninitialized((narrow.size() / 4 + 1) * 3);
    size_t written = 0;
    if (!sys::Base64Decode(narrow.c_str(), narrow.size(), raw.data(), &written))
        sys::RaiseNew("System", "FormatException", "The text is not valid Base64.");
    const NetBytes plain = Decrypt(raw.data(), written);
    return sys::DecodeAscii(plain.data(), plain.size());
}
} // namespace game
