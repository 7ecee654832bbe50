#pragma once

// A model that a ModelViewController shows: something that may have to be loaded (from disk,
// from the network) before it can be shown, and tells its delegates how loading went. The
// base is a model with nothing to load: always loaded, never loading, no error.

#include <memory>
#include <string>
#include <vector>

class RequestModel;

class RequestModelDelegate {
public:
    virtual ~RequestModelDelegate() = default;
    virtual void modelDidStartLoad(RequestModel&) { }
    virtual void modelDidFinishLoad(RequestModel&) { }
    virtual void modelDidFailLoad(RequestModel&, const std::string& /*error*/) { }
    virtual void modelDidCancelLoad(RequestModel&) { }
    virtual void modelDidChange(RequestModel&) { }
    virtual void modelDidUpdateObject(RequestModel&, const void* /*object*/) { }
    virtual void modelDidInsertObject(RequestModel&, const void* /*object*/) { }
    virtual void modelDidDeleteObject(RequestModel&, const void* /*object*/) { }
};

class RequestModel : public std::enable_shared_from_this<RequestModel> {
public:
    virtual ~RequestModel() = default;

    virtual bool isLoaded() const { return true; }
    virtual bool isLoading() const { return false; }
    virtual bool isLoadingMore() const { return false; }
    virtual bool isOutdated() const { return false; }
    // Starts loading; `more` asks for the next part of a model loaded in parts.
    virtual void load(bool /*more*/) { }
    virtual void cancel() { }
    // Empty when the last load did not fail.
    virtual std::string errorDescription() const { return {}; }

    void addDelegate(const std::weak_ptr<RequestModelDelegate>& delegate);
    void removeDelegate(const RequestModelDelegate* delegate);

protected:
    // The delegates present now, for reports.
    std::vector<std::shared_ptr<RequestModelDelegate>> delegates() const;

private:
    std::vector<std::weak_ptr<RequestModelDelegate>> m_delegates;
};
