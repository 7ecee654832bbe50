/*
 * Keeps a screen in step with its RequestModel: the screen joins the model's delegates once a
 * shared_ptr owns it, and each model report or refresh sets pending flags that updateView() later
 * consumes. updateView() runs didRefreshModel and didLoadModel at most once for each pending flag.
 * It then picks which one of loading, model, empty or error to show, and calls a show hook only
 * for a state whose flag changed. Reports that arrive while the view is unloaded or off screen are
 * caught up by viewWillAppear, which always marks a refresh and runs updateView().
 */
#include "platform/ui/ModelViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

ModelViewController::~ModelViewController()
{
    // The model is shared and can outlive the screen, so the screen removes itself from the
    // model's delegates by address.
    if (m_model)
        m_model->removeDelegate(this);
}

std::shared_ptr<RequestModel> ModelViewController::model()
{
    if (!m_model) {
        // A model made here is not observed yet, so the flag is cleared and the observeModel()
        // call below attaches it.
        m_model = createModel();
        m_observing = false;
    }
    // Called on every use, because registration can fail while no shared_ptr owns the screen yet;
    // once observing, it returns at once.
    observeModel();
    return m_model;
}

void ModelViewController::observeModel()
{
    // A model set while the screen is still being made is observed from its first use after.
    if (m_observing || !m_model || weak_from_this().expired())
        return;
    // The model gets only a weak pointer, so it never keeps the screen alive.
    auto self = std::static_pointer_cast<ModelViewController>(shared_from_this());
    m_model->addDelegate(std::weak_ptr<RequestModelDelegate>(self));
    m_observing = true;
}

void ModelViewController::setModel(const std::shared_ptr<RequestModel>& model)
{
    // Setting the same model again keeps m_loadedOnce and the pending flags untouched.
    if (model == m_model)
        return;
    if (m_model)
        m_model->removeDelegate(this);
    m_model = model;
    m_observing = false;
    observeModel();
    // The new model's first load reaches didLoadModel with firstTime true.
    m_loadedOnce = false;
    invalidateView();
}

void ModelViewController::invalidateView()
{
    // Both flags are set, so the next updateView() calls didRefreshModel and, once the model is
    // loaded, didLoadModel.
    m_refreshPending = true;
    m_loadPending = true;
    if (isViewLoaded() && isAppearing())
        updateView();
}

bool ModelViewController::shouldLoad() { return !model()->isLoaded(); }

void ModelViewController::refresh()
{
    auto current = model();
    m_refreshPending = true;
    const bool loading = current->isLoading();
    // An idle model that is not loaded and should load gets load(false). A loaded idle model that
    // should load more gets load(true). A loading model, or one needing nothing, only marks the
    // load pending and updates the view if it is showing.
    if (!loading && !current->isLoaded() && shouldLoad()) {
        current->load(false);
    } else if (!loading && shouldLoadMore()) {
        current->load(true);
    } else {
        m_loadPending = true;
        if (isViewLoaded() && isAppearing())
            updateView();
    }
}

void ModelViewController::updateView()
{
    auto current = model();
    if (m_refreshPending) {
        m_refreshPending = false;
        didRefreshModel();
    }
    // While the model is not loaded, the flag stays set, so didLoadModel runs on the first
    // updateView() after the load ends.
    if (m_loadPending && current->isLoaded()) {
        m_loadPending = false;
        didLoadModel(!m_loadedOnce);
        m_loadedOnce = true;
    }

    bool loading = false, shown = false, empty = false, error = false;
    // Loading wins over everything else. A model that is neither loading nor loaded but should
    // load shows none of the four states.
    if (current->isLoading()) {
        loading = true;
    } else if (current->isLoaded() || !shouldLoad()) {
        if (!current->errorDescription().empty())
            error = true;
        else if (canShowModel())
            shown = true;
        else
            empty = true;
    }
    // Hooks fire only on a change: two updateView() calls during one load call showLoading(true)
    // once.
    if (m_showingLoading != loading) {
        m_showingLoading = loading;
        showLoading(loading);
    }
    if (m_showingModel != shown) {
        m_showingModel = shown;
        showModel(shown);
    }
    if (m_showingEmpty != empty) {
        m_showingEmpty = empty;
        showEmpty(empty);
    }
    if (m_showingError != error) {
        m_showingError = error;
        showError(error);
    }
}

void ModelViewController::showBars(bool show, bool animated)
{
    Application::shared().setStatusBarHidden(!show, animated);
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        if (animated)
            View::animateWithDuration(0.3, [bar, show] { bar->setAlpha(show ? 1 : 0); });
        else
            bar->setAlpha(show ? 1 : 0);
    }
}

void ModelViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    m_refreshPending = true;
    updateView();
}

void ModelViewController::viewDidUnload()
{
    ViewController::viewDidUnload();
    // The unloaded views lose what they showed, so the remembered states are cleared and the next
    // updateView() calls the show hooks again for the new view.
    m_showingLoading = m_showingModel = m_showingEmpty = m_showingError = false;
}

// Unlike the other reports, a start updates without checking that the view is loaded or on screen.
void ModelViewController::modelDidStartLoad(RequestModel&) { updateView(); }

void ModelViewController::modelDidFinishLoad(RequestModel&)
{
    m_loadPending = true;
    if (isViewLoaded() && isAppearing())
        updateView();
}

void ModelViewController::modelDidFailLoad(RequestModel&, const std::string&)
{
    // A failure sets no flag: updateView() reads the error from errorDescription() whenever it
    // next runs.
    if (isViewLoaded() && isAppearing())
        updateView();
}

void ModelViewController::modelDidCancelLoad(RequestModel&)
{
    if (isViewLoaded() && isAppearing())
        updateView();
}

void ModelViewController::modelDidChange(RequestModel&) { invalidateView(); }
