#include "platform/keychain/module/LibsecretItems.h"

#include "platform/keychain/KeychainError.h"
#include "support/Utf8.h"

#include <libsecret/secret.h>

#include <memory>

namespace tolvane {
namespace {

/** The generic schema, matched by attributes only: items of other programs count too. */
const SecretSchema& genericSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.freedesktop.Secret.Generic";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return schema;
}

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ItemsFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

using Connection = std::unique_ptr<GDBusConnection, ObjectUnref>;
using Service = std::unique_ptr<SecretService, ObjectUnref>;
using Table = std::unique_ptr<GHashTable, TableUnref>;
using Items = std::unique_ptr<GList, ItemsFree>;

/** Throws KeychainError "`what`: <reason>" when `error` is set, and frees it. */
void check(GError* error, const std::string& what) {
    if (!error)
        return;
    std::unique_ptr<GError, ErrorFree> owned(error);
    throw KeychainError(what + ": " + (owned->message ? owned->message : "unknown error"));
}

/** The attributes of a search or an item; the texts must outlive the table. */
Table attributes(const std::string& service, const std::string* account = nullptr) {
    Table table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    if (account)
        g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account->c_str()));
    return table;
}

/**
    The Secret Service on the session bus, a new proxy for each call. GLib shares one connection
    to the session bus in the process and, unless told otherwise, ends the whole process when that
    bus goes away (at the end of a session or of a test's private bus); that is turned off first.
*/
struct Session {
    Service service;

    explicit Session(const std::string& what) {
        GError* error = nullptr;
        const Connection bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
        check(error, what);
        g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
        service.reset(
            secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, &error));
        check(error, what);
    }

    /** The items of `service`, unlocked and with their secrets loaded; every one when `all`. */
    Items search(const std::string& serviceName, bool all, const std::string& what) {
        GError* error = nullptr;
        const Table query = attributes(serviceName);
        const auto flags = SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS |
                                             (all ? SECRET_SEARCH_ALL : 0));
        Items items(
            secret_service_search_sync(service.get(), &genericSchema(), query.get(), flags, nullptr, &error));
        check(error, what);
        return items;
    }
};

/** The item's "account" attribute; nothing when it has none. */
std::optional<std::string> accountOf(SecretItem* item) {
    const Table itemAttributes(secret_item_get_attributes(item));
    const auto* account = itemAttributes
                              ? static_cast<const char*>(g_hash_table_lookup(itemAttributes.get(), "account"))
                              : nullptr;
    if (!account)
        return std::nullopt;
    return std::string(account);
}

std::string described(const char* action, std::string_view service) {
    return std::string("the keyring could not ") + action + " \"" + std::string(service) + "\"";
}

} // namespace

std::optional<Keychain::Item> LibsecretItems::find(std::string_view service) {
    const std::string what = described("read", service);
    const std::string name(service);
    Session session(what);
    const Items items = session.search(name, false, what);
    if (!items)
        return std::nullopt;
    auto* item = static_cast<SecretItem*>(items.get()->data);

    const auto account = accountOf(item);
    const std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(item));
    if (!account || !value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return Keychain::Item{*account, Utf8::repaired(std::string_view(bytes, length))};
}

void LibsecretItems::removeAll(std::string_view service, std::optional<std::string_view> keptAccount) {
    const std::string what = described("remove", service);
    Session session(what);
    const Items items = session.search(std::string(service), true, what);
    for (GList* entry = items.get(); entry; entry = entry->next) {
        auto* item = static_cast<SecretItem*>(entry->data);
        if (keptAccount && accountOf(item) == *keptAccount)
            continue;
        GError* error = nullptr;
        secret_item_delete_sync(item, nullptr, &error);
        check(error, what);
    }
}

void LibsecretItems::add(std::string_view service, std::string_view account, std::string_view secret) {
    const std::string what = described("store", service);
    const std::string name(service);
    const std::string accountName(account);
    Session session(what);
    const Table itemAttributes = attributes(name, &accountName);
    const std::unique_ptr<SecretValue, ValueUnref> value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    GError* error = nullptr;
    const gboolean stored =
        secret_service_store_sync(session.service.get(), &genericSchema(), itemAttributes.get(),
                                  SECRET_COLLECTION_DEFAULT, name.c_str(), value.get(), nullptr, &error);
    check(error, what);
    if (!stored)
        throw KeychainError(what + ": the Secret Service did not keep it");
}

} // namespace tolvane
