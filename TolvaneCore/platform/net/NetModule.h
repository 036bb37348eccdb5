#pragma once

#include "platform/modules/ModuleLoader.h"
#include "platform/net/NetLibrary.h"

namespace tolvane {

/**
    The network module, libtolvane-net.so: libcurl, whose TLS, Kerberos, LDAP and SSH libraries
    took a tenth of the program's start and several megabytes though the first request comes long
    after the window shows. Loaded by ModuleLoader on the first call of library(). Any thread.
*/
namespace NetModule {

constexpr ModuleLoader::Module module{"libtolvane-net.so", NetLibrary::entryName,
                                      NetLibrary::interfaceVersion, "network",
                                      "check for updates and post to Mixcloud"};

/**
    The running program's module. Throws HttpError (unknown) with ModuleError's words on every call
    when it could not be loaded: to the online services a missing module is a request that failed.
*/
const NetLibrary& library();

} // namespace NetModule
} // namespace tolvane
