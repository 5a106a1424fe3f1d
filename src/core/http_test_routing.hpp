// Test-only routing for the HTTP layer: sends chosen host names to loopback ports and trusts a
// test certificate authority, so tests and the test host reach fakes under the real host names
// over real TLS. Only test binaries and the test host link the library that defines these
// functions; the app never does, so nothing a user runs can switch routing on.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zorvik::core::http::testing {

// `connect_to` entries are "HOST:PORT:127.0.0.1:FAKEPORT" (curl's connect-to form);
// `ca_file` is a PEM file of the certificate authority that signed the fakes' certificates.
// Replaces any earlier routing; takes effect for requests started afterwards.
void set_test_routing(std::vector<std::string> connect_to, std::string ca_file);

// Back to no routing (the host addresses below stay).
void clear_test_routing();

// Names the resolver answers with the given addresses instead of asking the system (names in
// ASCII lower case, as links give them); replaces any earlier set. Test addresses that look
// public (documentation ranges) pass the local-address guard, and the connection pinned to them
// is then routed to the fake by `set_test_routing`.
void set_test_host_addresses(std::map<std::string, std::vector<std::string>> addresses);
void clear_test_host_addresses();

}  // namespace zorvik::core::http::testing
