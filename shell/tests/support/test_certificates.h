/*
 * Generates an authority key and certificate, then a server key and a certificate signed by that
 * authority, and returns three of the results as PEM text. The OpenSSL objects live only during
 * the call, so the caller has strings and nothing to free. The authority's private key is not
 * returned, so no further certificates can be issued from the result. A failed step that is
 * checked throws instead of giving partial text.
 */
#pragma once

// A throwaway certificate authority and a server certificate it signed, made in memory for TLS
// fakes on 127.0.0.1. Clients trust the authority through ORVANE_EXTRA_CA.

#include <memory>
#include <stdexcept>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace orvane::testing {

struct TestCertificates {
    std::string authority_pem;
    std::string server_certificate_pem;
    std::string server_key_pem;
};

namespace detail {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

inline void require(bool ok, char const* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

inline Key make_key()
{
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    require(key != nullptr, "key");
    return key;
}

// The issuer and subject go into the context because some extension values are computed from them.
// For the self-signed authority both are the same certificate.
inline void add_extension(X509* certificate, X509* issuer, int nid, char const* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores its own copy, so the extension made here is still ours to free.
    X509_EXTENSION_free(extension);
}

inline Certificate make_certificate(EVP_PKEY* key, std::string const& common_name, X509* issuer, EVP_PKEY* issuer_key, long serial)
{
    Certificate certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<unsigned char const*>(common_name.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
    // Without an issuer the certificate acts as its own, which makes it the self-signed authority;
    // otherwise it becomes a server certificate that may not sign others.
    X509* signer = issuer ? issuer : certificate.get();
    if (issuer) {
        add_extension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(certificate.get(), signer, NID_subject_alt_name, ("DNS:" + common_name).c_str());
        add_extension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
    } else {
        add_extension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The value "hash" derives the identifier from the public key, so the key has to be set
        // before this.
        add_extension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    }
    // Signed after the last extension, since the signature covers them; X509_sign returns the
    // signature size, or 0 on failure.
    require(X509_sign(certificate.get(), issuer_key, EVP_sha256()) > 0, "sign");
    return certificate;
}

// Takes any PEM writer that returns 1 on success and points it at a memory buffer. The text is
// copied out because the data pointer refers to memory that is freed with the buffer.
template<typename Write>
std::string to_pem(Write&& write)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    require(write(bio.get()) == 1, "PEM");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

}

// The server certificate names server_name; serial numbers differ per call so two authorities
// made in one test never look alike.
inline TestCertificates make_test_certificates(std::string const& server_name)
{
    // Kept across calls: the first call uses 1 for the authority and 2 for the server, the second
    // 3 and 4.
    static long serial = 1;
    auto authority_key = detail::make_key();
    auto authority = detail::make_certificate(authority_key.get(), "Orvane Test Authority", nullptr, authority_key.get(), serial++);
    auto server_key = detail::make_key();
    auto server = detail::make_certificate(server_key.get(), server_name, authority.get(), authority_key.get(), serial++);
    return {
        detail::to_pem([&](BIO* bio) { return PEM_write_bio_X509(bio, authority.get()); }),
        detail::to_pem([&](BIO* bio) { return PEM_write_bio_X509(bio, server.get()); }),
        detail::to_pem([&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr); }),
    };
}

}
