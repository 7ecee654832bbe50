#pragma once

// A handler for one family of request paths, plugged into the server (the web file manager
// handles "/files"). For each complete request whose path its class accepts, the connection
// makes a new resource, keeps it as its current one until the next request is dispatched, and
// calls handleRequest(). The resource answers exactly once, on the main thread, through one
// of the connection's reply methods (handleResponse, redirectoTo, sendString,
// handleResourceNotFound, handleUnknownMethod); replies to a connection that has closed
// meanwhile are dropped.
//
// The connection owns its resource: a resource that must keep the connection alive while it
// works holds it only for that time, so the two never keep each other alive for good.

#include <functional>
#include <memory>

class HTTPConnection;
class HTTPMessage;

class HTTPResource {
public:
    virtual ~HTTPResource() = default;
    virtual void handleRequest() = 0;
};

struct HTTPResourceClass {
    // Called on the main thread with the complete request header.
    std::function<bool(const HTTPMessage& request)> canHandle;
    std::function<std::shared_ptr<HTTPResource>(const std::shared_ptr<HTTPConnection>& connection)> create;
};
