#include "fakes/test_certificate_authority.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace zorvik::fakes {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

[[noreturn]] void fail(const std::string& what) {
  char text[256] = {};
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  throw std::runtime_error("test CA: " + what + ": " + text);
}

Key make_key() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) {
    fail("EC key");
  }
  return key;
}

void add_extension(X509* cert, X509V3_CTX& context, int nid, const std::string& value) {
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr || X509_add_ext(cert, extension, -1) != 1) {
    X509_EXTENSION_free(extension);
    fail("extension " + value);
  }
  X509_EXTENSION_free(extension);
}

// A certificate for `key` named `common_name`; signed by `issuer` with `issuer_key`, or by
// itself when `issuer` is null.
Cert make_certificate(EVP_PKEY* key, const std::string& common_name, X509* issuer,
                      EVP_PKEY* issuer_key,
                      const std::vector<std::pair<int, std::string>>& extensions) {
  Cert cert(X509_new());
  std::uint64_t serial = 0;
  if (!cert || RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) != 1) {
    fail("new certificate");
  }
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serial >> 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, signer, cert.get(), nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    add_extension(cert.get(), context, nid, value);
  }
  if (X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256()) == 0) {
    fail("sign " + common_name);
  }
  return cert;
}

void write_pem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw std::runtime_error("test CA: cannot write " + path.string());
  }
  const bool written =
      cert != nullptr ? PEM_write_X509(file, cert) == 1
                      : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (std::fclose(file) != 0 || !written) {
    fail("write " + path.string());
  }
}

}  // namespace

struct TestCertificateAuthority::Keys {
  Key key;
  Cert cert;
  std::atomic<int> issued{0};
};

TestCertificateAuthority::TestCertificateAuthority() : keys_(std::make_unique<Keys>()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-test-ca-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("test CA: cannot make a temporary folder");
  }
  folder_ = pattern;
  keys_->key = make_key();
  keys_->cert = make_certificate(keys_->key.get(), "Zorvik Test CA", nullptr, nullptr,
                                 {{NID_basic_constraints, "critical,CA:TRUE"},
                                  {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                  {NID_subject_key_identifier, "hash"},
                                  {NID_authority_key_identifier, "keyid:always"}});
  ca_file_ = folder_ / "ca.pem";
  write_pem(ca_file_, keys_->cert.get(), nullptr);
}

TestCertificateAuthority::~TestCertificateAuthority() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

const TestCertificateAuthority& TestCertificateAuthority::shared() {
  static const TestCertificateAuthority authority;
  return authority;
}

TestCertificateAuthority::ServerFiles TestCertificateAuthority::issue(
    const std::vector<std::string>& dns_names) const {
  if (dns_names.empty()) {
    throw std::invalid_argument("test CA: a server certificate needs at least one name");
  }
  std::string alt_names;
  for (const auto& name : dns_names) {
    alt_names += (alt_names.empty() ? "DNS:" : ",DNS:") + name;
  }
  const Key key = make_key();
  const Cert cert =
      make_certificate(key.get(), dns_names.front(), keys_->cert.get(), keys_->key.get(),
                       {{NID_basic_constraints, "critical,CA:FALSE"},
                        {NID_key_usage, "critical,digitalSignature"},
                        {NID_ext_key_usage, "serverAuth"},
                        {NID_subject_alt_name, alt_names},
                        {NID_subject_key_identifier, "hash"},
                        {NID_authority_key_identifier, "keyid"}});
  const int number = ++keys_->issued;
  ServerFiles files{folder_ / ("server-" + std::to_string(number) + ".pem"),
                    folder_ / ("server-" + std::to_string(number) + ".key")};
  write_pem(files.certificate_file, cert.get(), nullptr);
  write_pem(files.key_file, nullptr, key.get());
  return files;
}

}  // namespace zorvik::fakes
