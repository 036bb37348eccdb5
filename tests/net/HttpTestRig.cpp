#include "net/HttpTestRig.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <signal.h>

#include <stdexcept>

namespace tolvane::test {
namespace {

constexpr const char* loopback = "127.0.0.1";

/** A self-signed certificate for 127.0.0.1 with its key, made once per test process. */
struct Identity {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    std::string pem;
};

const Identity& identity() {
    static const Identity made = [] {
        Identity id;
        id.key = EVP_EC_gen("P-256");
        id.certificate = X509_new();
        if (!id.key || !id.certificate)
            throw std::runtime_error("cannot make the test certificate");
        X509* cert = id.certificate;
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 86400);
        X509_set_pubkey(cert, id.key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(loopback),
                                   -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* altName =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
        X509_add_ext(cert, altName, -1);
        X509_EXTENSION_free(altName);
        if (X509_sign(cert, id.key, EVP_sha256()) == 0)
            throw std::runtime_error("cannot sign the test certificate");

        BIO* memory = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(memory, cert);
        char* data = nullptr;
        const long length = BIO_get_mem_data(memory, &data);
        id.pem.assign(data, static_cast<std::size_t>(length));
        BIO_free(memory);
        return id;
    }();
    return made;
}

} // namespace

struct HttpTestRig::Server {
    std::unique_ptr<httplib::Server> server;
    int port = 0;
    std::thread thread;

    Server(std::unique_ptr<httplib::Server> made, HttpTestRig& rig, const char* scheme)
        : server(std::move(made)) {
        const auto handler = [&rig, scheme](const httplib::Request& request, httplib::Response& response) {
            rig.serve(request, response, scheme);
        };
        server->Get(".*", handler);
        server->Post(".*", handler);
        server->Put(".*", handler);
        server->Patch(".*", handler);
        server->Delete(".*", handler);
        server->Options(".*", handler);
        port = server->bind_to_any_port(loopback);
        if (port <= 0)
            throw std::runtime_error("the test server cannot listen on 127.0.0.1");
        thread = std::thread([this] {
            // The server's worker threads inherit this mask: their writes to a client that hung
            // up must not end the test process.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            server->listen_after_bind();
        });
        while (!server->is_running())
            std::this_thread::yield();
    }

    ~Server() {
        server->stop();
        thread.join();
    }
};

HttpTestRig::HttpTestRig() {
    const Identity& id = identity();
    https_ = std::make_unique<Server>(std::make_unique<httplib::SSLServer>(id.certificate, id.key), *this,
                                      "https");
    http_ = std::make_unique<Server>(std::make_unique<httplib::Server>(), *this, "http");
}

HttpTestRig::~HttpTestRig() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    closingChanged_.notify_all();
    https_.reset();
    http_.reset();
}

void HttpTestRig::on(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[{std::move(method), std::move(path)}] = std::move(handler);
}

std::string HttpTestRig::httpsURL(std::string_view pathAndQuery) const {
    return "https://127.0.0.1:" + std::to_string(https_->port) + std::string(pathAndQuery);
}

std::string HttpTestRig::httpURL(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(http_->port) + std::string(pathAndQuery);
}

std::vector<RigRequest> HttpTestRig::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::unique_ptr<CurlHttpClient> HttpTestRig::client() const {
    CurlHttpClient::Options options;
    options.trustedCertificatesPem = certificatePem();
    options.allowPeer = [](const std::string& address) {
        if (address == loopback)
            return true;
        ADD_FAILURE() << "a request tried to leave the machine for " << address;
        return false;
    };
    return std::make_unique<CurlHttpClient>(std::move(options));
}

void HttpTestRig::waitUntilClosing() {
    std::unique_lock lock(mutex_);
    closingChanged_.wait(lock, [&] { return closing_; });
}

const std::string& HttpTestRig::certificatePem() {
    return identity().pem;
}

void HttpTestRig::serve(const httplib::Request& request, httplib::Response& response, const char* scheme) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        log_.push_back(RigRequest{scheme,
                                  request.method,
                                  request.path,
                                  request.target,
                                  {request.headers.begin(), request.headers.end()},
                                  request.body});
        const auto route = routes_.find({request.method == "HEAD" ? "GET" : request.method, request.path});
        if (route != routes_.end())
            handler = route->second;
    }
    if (handler)
        handler(request, response);
    else
        response.status = 404;
}

} // namespace tolvane::test
