#include "tls/TLS.h"

#include <cstring>
#include <mbedtls/x509_crt.h>

#include "Runtime/Allocator/MemoryMacros.h"

struct X509List
{
    mbedtls_x509_crt chain;
};

namespace
{
bool IsReady(const TlsErrorState* state)
{
    return state != nullptr && state->code == kTlsSuccess && state->magic == kTlsErrorStateMagic;
}

void Raise(TlsErrorState* state, uint32_t code, int64_t raw)
{
    if (state != nullptr && state->code == kTlsSuccess)
    {
        state->code = code;
        state->raw = raw;
    }
}
} // namespace

TlsErrorState CreateErrorState()
{
    return TlsErrorState{kTlsErrorStateMagic, kTlsSuccess, 0};
}

void RaiseError(TlsErrorState* state, uint32_t code)
{
    Raise(state, code, 0);
}

X509List* X509ListParse(const uint8_t* bytes, size_t length, TlsErrorState* state)
{
    if (bytes == nullptr || length == 0)
    {
        Raise(state, kTlsInvalidArgument, 0);
        return nullptr;
    }
    if (!IsReady(state))
        return nullptr;
    X509List* list = BRUME_NEW(X509List, kMemTLS)();
    mbedtls_x509_crt_init(&list->chain);
    const int result = mbedtls_x509_crt_parse(&list->chain, bytes, length);
    if (result != 0)
    {
        X509ListFree(list);
        Raise(state, kTlsInvalidFormat, result);
        return nullptr;
    }
    return list;
}

TlsX509ListRef X509ListGetRef(X509List* list, TlsErrorState* state)
{
    if (list == nullptr)
    {
        Raise(state, kTlsInvalidArgument, 0);
        return kTlsInvalidHandle;
    }
    return IsReady(state) ? reinterpret_cast<uintptr_t>(list) : kTlsInvalidHandle;
}

TlsX509Ref X509ListGetX509(TlsX509ListRef list, size_t index, TlsErrorState* state)
{
    if (list == kTlsInvalidHandle || list == 0)
    {
        Raise(state, kTlsInvalidArgument, 0);
        return kTlsInvalidHandle;
    }
    if (!IsReady(state))
        return kTlsInvalidHandle;
    const mbedtls_x509_crt* element = &reinterpret_cast<X509List*>(uintptr_t(list))->chain;
    for (size_t i = 0; i < index && element != nullptr; ++i)
        element = element->next;
    if (element == nullptr || element->raw.p == nullptr)
        return kTlsInvalidHandle;
    return reinterpret_cast<uintptr_t>(element);
}

size_t X509ExportDer(TlsX509Ref certificate, uint8_t* buffer, size_t length, TlsErrorState* state)
{
    if (certificate == kTlsInvalidHandle || certificate == 0)
    {
        Raise(state, kTlsInvalidArgument, 0);
        return 0;
    }
    if (!IsReady(state))
        return 0;
    const mbedtls_x509_crt* element = reinterpret_cast<const mbedtls_x509_crt*>(uintptr_t(certificate));
    if (buffer == nullptr)
        return element->raw.len;
    if (length < element->raw.len)
    {
        Raise(state, kTlsBufferOverflow, 0);
        return 0;
    }
    std::memcpy(buffer, element->raw.p, element->raw.len);
    return element->raw.len;
}

void X509ListFree(X509List* list)
{
    if (list == nullptr)
        return;
    mbedtls_x509_crt_free(&list->chain);
    BRUME_DELETE(list, kMemTLS);
}
