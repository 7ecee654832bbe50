/*
 * Keeps a model's delegates as weak pointers, so the model never keeps them alive. Expired entries
 * are pruned on each add or remove, and delegates() hands out strong pointers to the living ones
 * for the length of a report.
 */
#include "platform/ui/RequestModel.h"

#include <algorithm>

void RequestModel::addDelegate(const std::weak_ptr<RequestModelDelegate>& delegate)
{
    // Expired entries go first, so the check below also keeps a delegate from being listed twice.
    std::erase_if(m_delegates, [](const auto& weak) { return weak.expired(); });
    auto added = delegate.lock();
    for (const auto& weak : m_delegates)
        if (weak.lock() == added)
            return;
    m_delegates.push_back(delegate);
}

void RequestModel::removeDelegate(const RequestModelDelegate* delegate)
{
    std::erase_if(m_delegates, [delegate](const auto& weak) {
        auto present = weak.lock();
        // Expired entries are dropped along with the one removed.
        return !present || present.get() == delegate;
    });
}

std::vector<std::shared_ptr<RequestModelDelegate>> RequestModel::delegates() const
{
    std::vector<std::shared_ptr<RequestModelDelegate>> present;
    for (const auto& weak : m_delegates)
        if (auto delegate = weak.lock())
            present.push_back(delegate);
    return present;
}
