/*
 * Builds, with OpenSSL, a self-signed authority and a server certificate signed by it, then loads
 * the latter with its key into a TLS server context. A test hands the context to a server and
 * writes the authority's certificate to a file for the client to trust. The context belongs to
 * this object, which should therefore outlive the servers that use it.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace orvane::testing {

// A certificate authority made for one test run, and a server certificate it signed for some
// host names. Clients trust it through ORVANE_EXTRA_CA.
class TestAuthority {
public:
    // The list must not be empty: its first name becomes the server certificate's common name, and
    // all of them go into the alternative names.
    explicit TestAuthority(std::vector<std::string> const& host_names)
    {
        m_ca_key.reset(EVP_EC_gen("P-256"));
        // Numbers the authorities of one process, so the first is "Orvane Test Authority 1" and
        // the next ends in 2; their subject names differ even when both are in use.
        static int count = 0;
        std::string name = "Orvane Test Authority " + std::to_string(++count);
        m_ca.reset(make_certificate(name, m_ca_key.get(), nullptr, m_ca_key.get(), true, {}));
        m_server_key.reset(EVP_EC_gen("P-256"));
        m_server.reset(make_certificate(host_names.front(), m_server_key.get(), m_ca.get(), m_ca_key.get(), false, host_names));
        m_context.reset(SSL_CTX_new(TLS_server_method()));
        if (!m_ca || !m_server || !m_context || SSL_CTX_use_certificate(m_context.get(), m_server.get()) != 1
            || SSL_CTX_use_PrivateKey(m_context.get(), m_server_key.get()) != 1)
            throw std::runtime_error("cannot make the test authority");
        // Leave no stale entries in this thread's error queue for a client to report later.
        ERR_clear_error();
    }

    SSL_CTX* server_context() const { return m_context.get(); }

    void write_ca_pem(std::filesystem::path const& file) const
    {
        FILE* out = std::fopen(file.c_str(), "w");
        PEM_write_X509(out, m_ca.get());
        std::fclose(out);
    }

private:
    // A null issuer makes the certificate self-signed, with its own name as issuer. The caller
    // owns the returned pointer.
    static X509* make_certificate(std::string const& common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key,
        bool authority, std::vector<std::string> const& host_names)
    {
        X509* certificate = X509_new();
        // The field counts from zero, so 2 means X.509 version 3, the version that allows
        // extensions.
        X509_set_version(certificate, 2);
        static long serial = 1;
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
        // Valid from an hour ago, which tolerates a small clock difference, until 24 hours from
        // now.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<unsigned char const*>(common_name.c_str()), -1, -1, 0);
        X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
        auto add = [&](int nid, std::string const& value) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        };
        if (authority) {
            add(NID_basic_constraints, "critical,CA:TRUE");
            add(NID_key_usage, "critical,keyCertSign,cRLSign");
        } else {
            // For the hosts "a.test" and "b.test" this builds "DNS:a.test,DNS:b.test".
            std::string names;
            for (auto const& host : host_names)
                names += (names.empty() ? "DNS:" : ",DNS:") + host;
            add(NID_subject_alt_name, names);
            add(NID_ext_key_usage, "serverAuth");
        }
        // Signing comes last because the signature covers the fields and extensions set above; a
        // later change would invalidate it.
        X509_sign(certificate, issuer_key, EVP_sha256());
        return certificate;
    }

    struct KeyFree {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    struct CertificateFree {
        void operator()(X509* certificate) const { X509_free(certificate); }
    };
    struct ContextFree {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };
    std::unique_ptr<EVP_PKEY, KeyFree> m_ca_key, m_server_key;
    std::unique_ptr<X509, CertificateFree> m_ca, m_server;
    std::unique_ptr<SSL_CTX, ContextFree> m_context;
};

}
