#pragma once

// A screen that shows a model (RequestModel): it asks the model to load when it should, and
// calls a hook for each change of what the screen must show — the model, a loading state,
// an empty state or an error — only when that state changes. Subclasses answer the hooks.
//
// refresh() asks again: it starts a load when the model is neither loaded nor loading and
// should load (or should load more), and otherwise updates the view at once while the screen
// is on (or coming on) screen.

#include "platform/ui/RequestModel.h"
#include "platform/ui/ViewController.h"

class ModelViewController : public ViewController, public RequestModelDelegate {
public:
    ModelViewController() = default;
    ~ModelViewController() override;

    // The model; made by createModel() on first use.
    std::shared_ptr<RequestModel> model();
    void setModel(const std::shared_ptr<RequestModel>& model);

    void refresh();
    // Runs the pending hooks and shows the state the model is in.
    void updateView();

    // Shows or hides the status and navigation bars (the navigation bar fades out).
    virtual void showBars(bool show, bool animated);

    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;

    // Reports from the model.
    void modelDidStartLoad(RequestModel& model) override;
    void modelDidFinishLoad(RequestModel& model) override;
    void modelDidFailLoad(RequestModel& model, const std::string& error) override;
    void modelDidCancelLoad(RequestModel& model) override;
    void modelDidChange(RequestModel& model) override;

protected:
    virtual std::shared_ptr<RequestModel> createModel() { return std::make_shared<RequestModel>(); }

    // Hooks.
    virtual bool shouldLoad();
    virtual bool shouldLoadMore() { return false; }
    virtual bool canShowModel() { return true; }
    virtual void didRefreshModel() { }
    virtual void didLoadModel(bool /*firstTime*/) { }
    virtual void showLoading(bool /*show*/) { }
    virtual void showModel(bool /*show*/) { }
    virtual void showEmpty(bool /*show*/) { }
    virtual void showError(bool /*show*/) { }

private:
    void observeModel();
    void invalidateView();

    std::shared_ptr<RequestModel> m_model;
    bool m_observing { false };
    bool m_refreshPending { false };
    bool m_loadPending { false };
    bool m_loadedOnce { false };
    bool m_showingLoading { false };
    bool m_showingModel { false };
    bool m_showingEmpty { false };
    bool m_showingError { false };
};
