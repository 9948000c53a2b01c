#pragma once
// The TLS module's flat interface over mbedTLS, so far the certificate-list
// calls the web-request transport makes directly. Every operation reports
// through a caller-owned error record; the first error raised wins.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kTlsErrorStateMagic = 0x06CBFAC7u;

enum TlsErrorCode : uint32_t
{
    kTlsSuccess = 0,
    kTlsInvalidArgument = 1,
    kTlsInvalidFormat = 2,
    kTlsInvalidPassword = 3,
    kTlsInvalidState = 4,
    kTlsBufferOverflow = 5,
    kTlsInternalError = 7,
};

struct TlsErrorState
{
    uint32_t magic;
    uint32_t code;
    int64_t raw;
};

typedef uint64_t TlsX509ListRef;
typedef uint64_t TlsX509Ref;
constexpr uint64_t kTlsInvalidHandle = 1;

struct X509List;

TlsErrorState CreateErrorState();
void RaiseError(TlsErrorState* state, uint32_t code);
// Parses DER (or PEM text ending with a NUL) into a new list; null with
// kTlsInvalidFormat (raw: the library's number) when it cannot be parsed.
X509List* X509ListParse(const uint8_t* bytes, size_t length, TlsErrorState* state);
TlsX509ListRef X509ListGetRef(X509List* list, TlsErrorState* state);
// The certificate at an index of a list, or kTlsInvalidHandle.
TlsX509Ref X509ListGetX509(TlsX509ListRef list, size_t index, TlsErrorState* state);
// With a null buffer the DER length; else the bytes copied.
size_t X509ExportDer(TlsX509Ref certificate, uint8_t* buffer, size_t length, TlsErrorState* state);
void X509ListFree(X509List* list);
