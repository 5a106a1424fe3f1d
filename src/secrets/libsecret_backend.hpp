// The real credential store on this platform: the Secret Service (gnome-keyring, KeePassXC, …)
// through libsecret. An entry is an item with the attributes `service` and `account` (the entry
// name) in the default collection; its secret is the text as UTF-8.
#pragma once

#include "secrets/backend.hpp"

#include <memory>

namespace zorvik::secrets {

std::shared_ptr<SecretBackend> libsecret_backend();

}  // namespace zorvik::secrets
