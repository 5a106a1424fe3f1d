/*
 * Carries out get, set and remove as blocking libsecret calls. Each call builds a short-lived
 * attribute table from the service and entry name and passes it with the shared schema. The
 * outcome is read from the GError first and from the returned value second, because libsecret
 * returns null or false both for a failure and for a missing entry.
 */
#include "secrets/libsecret_backend.hpp"

#include <libsecret/secret.h>

#include <string>

namespace zorvik::secrets {

namespace {

// Items are matched by `service` and `account` alone, whichever program stored them, so an
// entry written with another Secret Service tool under the same attributes is found too.
const SecretSchema* entry_schema() {
  // Built once, on first use, and kept for the life of the process, so the returned pointer stays
  // valid.
  static const SecretSchema schema = [] {
    SecretSchema built{};
    built.name = "com.velquorin.zorvik.Secret";
    built.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    built.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    built.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name ends the attribute list.
    built.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return built;
  }();
  return &schema;
}

// The attribute table of one entry; it borrows the two texts, which outlive every call.
class EntryAttributes {
 public:
  // The table stores bare pointers and hashes them as C strings, while a string_view need not end
  // in a null byte. The texts are therefore copied into members first, and the table points into
  // those copies.
  EntryAttributes(std::string_view service, std::string_view name)
      : service_(service), name_(name), table_(g_hash_table_new(g_str_hash, g_str_equal)) {
    g_hash_table_insert(table_, const_cast<char*>("service"), service_.data());
    g_hash_table_insert(table_, const_cast<char*>("account"), name_.data());
  }
  // A copy would share the table pointer, releasing it twice, and its table would still point into
  // the first object's strings.
  EntryAttributes(const EntryAttributes&) = delete;
  EntryAttributes& operator=(const EntryAttributes&) = delete;
  // The table was made without destroy functions, so this frees the table alone and the strings
  // free themselves.
  ~EntryAttributes() { g_hash_table_unref(table_); }

  GHashTable* table() const { return table_; }

 private:
  std::string service_;
  std::string name_;
  GHashTable* table_;
};

// Takes ownership of a GError and turns it into the store's own error text.
BackendError take_error(GError* error) {
  // A call can report failure without setting an error, as set allows for, so a null error gets a
  // general text.
  std::string text = error != nullptr && error->message != nullptr
                         ? std::string(error->message)
                         : std::string("Secret Service error");
  if (error != nullptr)
    g_error_free(error);
  return BackendError::failure(std::move(text));
}

class LibsecretBackend final : public SecretBackend {
 public:
  std::expected<std::string, BackendError> get(std::string_view service,
                                               std::string_view name) override {
    EntryAttributes attributes(service, name);
    GError* error = nullptr;
    SecretValue* value =
        secret_password_lookupv_binary_sync(entry_schema(), attributes.table(), nullptr, &error);
    if (error != nullptr) {
      if (value != nullptr)
        secret_value_unref(value);
      return std::unexpected(take_error(error));
    }
    // No error and no value means that nothing matched.
    if (value == nullptr)
      return std::unexpected(BackendError::no_entry());
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Copied before the unref, since the bytes belong to the value. The explicit length keeps any
    // null bytes inside the secret.
    std::string secret(bytes, length);
    secret_value_unref(value);
    return secret;
  }

  std::expected<void, BackendError> set(std::string_view service, std::string_view name,
                                        std::string_view secret) override {
    EntryAttributes attributes(service, name);
    const std::string label = "Zorvik (" + std::string(name) + ")";
    // An empty view may hold a null pointer, so an empty literal stands in for it. The length is
    // passed because the view need not be terminated.
    SecretValue* value = secret_value_new(secret.empty() ? "" : secret.data(),
                                          static_cast<gssize>(secret.size()), "text/plain");
    GError* error = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(
        entry_schema(), attributes.table(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
        nullptr, &error);
    // Released before the result is examined, so that both outcomes free it.
    secret_value_unref(value);
    if (error != nullptr || !stored)
      return std::unexpected(take_error(error));
    return {};
  }

  std::expected<void, BackendError> remove(std::string_view service,
                                           std::string_view name) override {
    EntryAttributes attributes(service, name);
    GError* error = nullptr;
    const gboolean removed =
        secret_password_clearv_sync(entry_schema(), attributes.table(), nullptr, &error);
    if (error != nullptr)
      return std::unexpected(take_error(error));
    if (!removed)
      return std::unexpected(BackendError::no_entry());
    return {};
  }
};

}  // namespace

std::shared_ptr<SecretBackend> libsecret_backend() {
  // The class has no state of its own, so one instance serves every caller, also after a reset to
  // the default backend.
  static const auto backend = std::make_shared<LibsecretBackend>();
  return backend;
}

}  // namespace zorvik::secrets
