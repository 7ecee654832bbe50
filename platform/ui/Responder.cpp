/*
 * Implements the default forwarding of touches along the responder chain and the process's single
 * first responder. That responder is held in a function-local static weak pointer, so the slot
 * never keeps it alive.
 */
#include "platform/ui/Responder.h"

namespace {
std::weak_ptr<Responder>& firstResponderSlot()
{
    static std::weak_ptr<Responder> slot;
    return slot;
}
}

Responder::~Responder() = default;

void Responder::touchesBegan(const TouchSet& touches, const Event& event)
{
    // Each default handler passes the touches unchanged to the next responder; the chain stops
    // where nextResponder returns null.
    if (auto next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesCancelled(touches, event);
}

bool Responder::isFirstResponder() const
{
    return firstResponderSlot().lock().get() == this;
}

std::shared_ptr<Responder> Responder::currentFirstResponder() { return firstResponderSlot().lock(); }

bool Responder::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    // Fails without changing anything when this responder may not or will not become first.
    if (!canBecomeFirstResponder() || !agreesToBecomeFirstResponder())
        return false;
    // A responder not owned by a shared_ptr can't be stored in the slot, so it can't become first
    // responder.
    auto self = weak_from_this().lock();
    if (!self)
        return false;
    if (auto current = firstResponderSlot().lock()) {
        // The current responder may refuse to resign, and then it stays first.
        if (!current->resignFirstResponder())
            return false;
    }
    // The slot is set before the hook runs, so didBecomeFirstResponder already sees
    // isFirstResponder() true.
    firstResponderSlot() = self;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (!canResignFirstResponder())
        return false;
    // Holds a strong reference for the rest of the call so this responder outlives the hook even
    // if its other owners let go.
    auto keepAlive = weak_from_this().lock();
    firstResponderSlot().reset();
    didResignFirstResponder();
    return true;
}
