// A certificate authority made at test time: an EC key and a self-signed CA certificate, and
// server certificates for chosen host names signed by it, all written as PEM files into a
// temporary folder that the object owns and removes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zorvik::fakes {

class TestCertificateAuthority {
 public:
  TestCertificateAuthority();
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  // One authority for the whole test process, made on first use. Fakes use it by default, so
  // several fakes can be trusted through one CA file at the same time.
  static const TestCertificateAuthority& shared();

  // The CA certificate (PEM) that clients trust.
  const std::filesystem::path& ca_file() const { return ca_file_; }

  struct ServerFiles {
    std::filesystem::path certificate_file;  // PEM, the leaf only
    std::filesystem::path key_file;          // PEM, unencrypted
  };
  // A server certificate valid for each of `dns_names`, signed by this authority.
  ServerFiles issue(const std::vector<std::string>& dns_names) const;

 private:
  struct Keys;
  std::unique_ptr<Keys> keys_;
  std::filesystem::path folder_;
  std::filesystem::path ca_file_;
};

}  // namespace zorvik::fakes
