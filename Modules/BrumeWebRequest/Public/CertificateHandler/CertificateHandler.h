#pragma once
// Decides on a server certificate the system's trust evaluation could not
// accept on its own. Reference counted like the body handlers.
#include <atomic>
#include <cstdint>

class CertificateHandler
{
public:
    CertificateHandler() = default;
    CertificateHandler(const CertificateHandler&) = delete;
    CertificateHandler& operator=(const CertificateHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // True accepts the server; the certificate list (the TLS module's
    // reference) lives for the call only.
    virtual bool ValidateCertificate(uint64_t certificateList) = 0;

protected:
    virtual ~CertificateHandler() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
};
